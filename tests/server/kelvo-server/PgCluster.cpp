#include "tests/server/kelvo-server/PgCluster.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <pqxx/pqxx>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

int FreeLocalPort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  socklen_t len = sizeof a;
  int port = 0;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0) {
    port = ntohs(a.sin_port);
  }
  ::close(s);
  return port;
}

namespace {

std::string FindBinDir() {
  if (const char* b = std::getenv("KELVO_PG_BINDIR"); b && *b) return b;
  std::error_code ec;
  std::string best;
  for (const auto& e : fs::directory_iterator("/usr/lib/postgresql", ec)) {
    const fs::path bin = e.path() / "bin";
    if (fs::exists(bin / "initdb", ec) && bin.string() > best) best = bin.string();
  }
  return best;
}

// Our own texts only (fixed programs, a folder made by mkdtemp): quoted for the inner shell.
std::string Quote(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

PgCluster::PgCluster() {
  bin_ = FindBinDir();
  if (bin_.empty()) {
    whyNot_ = "PostgreSQL is not installed (no /usr/lib/postgresql/*/bin/initdb; scripts/deps.sh installs it)";
    return;
  }
  char tmpl[] = "/tmp/kelvo_pg_XXXXXX";
  if (!::mkdtemp(tmpl)) {
    whyNot_ = "cannot make a temporary folder";
    return;
  }
  dir_ = tmpl;
  if (::geteuid() == 0) {
    const passwd* pw = ::getpwnam("postgres");
    if (!pw) {
      whyNot_ = "running as root and there is no postgres user to own the cluster";
      return;
    }
    asPostgres_ = true;
    if (::chown(dir_.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
      whyNot_ = "cannot hand the temporary folder to postgres";
      return;
    }
  }
  if (!Run(bin_ + "/initdb -D " + Quote(dir_ + "/data") + " -U postgres -A trust -E UTF8 --locale=C --no-sync >" +
           Quote(dir_ + "/initdb.log") + " 2>&1")) {
    whyNot_ = "initdb failed, see " + dir_ + "/initdb.log";
    return;
  }
  for (int attempt = 0; attempt < 3 && port_ == 0; ++attempt) {
    const int port = FreeLocalPort();
    const std::string opts = "-h 127.0.0.1 -p " + std::to_string(port) + " -k " + dir_ +
                             " -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=300";
    if (Run(bin_ + "/pg_ctl -D " + Quote(dir_ + "/data") + " -l " + Quote(dir_ + "/server.log") + " -w -t 30 -o " +
            Quote(opts) + " start >/dev/null 2>&1")) {
      port_ = port;
    }
  }
  if (port_ == 0) whyNot_ = "the PostgreSQL server did not start, see " + dir_ + "/server.log";
}

PgCluster::~PgCluster() {
  if (port_ > 0) Run(bin_ + "/pg_ctl -D " + Quote(dir_ + "/data") + " -m immediate -w stop >/dev/null 2>&1");
  std::error_code ec;
  if (!dir_.empty()) fs::remove_all(dir_, ec);
}

bool PgCluster::Run(const std::string& command) {
  const std::string full = asPostgres_ ? "runuser -u postgres -- sh -c '" + command + "'" : command;
  return std::system(full.c_str()) == 0;
}

std::string PgCluster::NewDatabase() {
  const std::string name = "kelvo_" + std::to_string(::getpid()) + "_" + std::to_string(++databases_);
  const std::string base = "postgresql://postgres@127.0.0.1:" + std::to_string(port_) + "/";
  pqxx::connection c(base + "postgres");
  pqxx::nontransaction n(c);
  n.exec("CREATE DATABASE " + name);
  return base + name;
}
