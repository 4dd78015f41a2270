#include "tests/server/kelvo-server/PgCluster.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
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
  StartWatchdog();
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
  if (watchdog_ >= 0) {
    // Done: the watchdog leaves without touching anything.
    [[maybe_unused]] const auto n = ::send(watchdog_, "done\n", 5, MSG_NOSIGNAL);  // no SIGPIPE if it is gone
    ::close(watchdog_);
  }
}

// A shell, detached (its own session, its parent gone, so a kill of the test's process tree
// does not reach it) and holding none of the test's files but its end of a socket pair (a
// pipe that can be written without SIGPIPE). The test's end is close-on-exec: pg_ctl and the
// server it starts never hold it, so it closes exactly when the test process ends. A "done"
// line from the destructor lets it leave quietly; end of file without one means the test was
// cut short.
void PgCluster::StartWatchdog() {
  // The folder reaches the shell through its environment, not its command line, so that
  // pgrep finds the commands the test started (an initdb or a start still running when the
  // test died) and not the watchdog itself; those run to their end before the cluster is
  // stopped and the folder goes.
  const std::string stop = "\"$KELVO_PG_BIN/pg_ctl\" -D \"$KELVO_PG_DIR/data\" -m immediate -w -t 20 stop";
  const std::string script =
      "if read -r line <&3; then exit 0; fi; "
      "n=0; while [ $n -lt 120 ] && pgrep -f \"(initdb|pg_ctl) .*$KELVO_PG_DIR/\" >/dev/null; do sleep 0.5; "
      "n=$((n+1)); done; "
      "if [ -f \"$KELVO_PG_DIR/data/postmaster.pid\" ]; then " +
      (asPostgres_ ? "runuser -u postgres -- " + stop : stop) + "; fi; rm -rf \"$KELVO_PG_DIR\"";
  const std::string envDir = "KELVO_PG_DIR=" + dir_, envBin = "KELVO_PG_BIN=" + bin_;
  const char* env[] = {envDir.c_str(), envBin.c_str(), "PATH=/usr/sbin:/usr/bin:/sbin:/bin", nullptr};
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return;
  const int devnull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  const pid_t child = ::fork();
  if (child == 0) {
    // Only calls that are safe between fork and exec in a process with threads.
    ::setsid();
    if (::fork() != 0) ::_exit(0);
    ::dup2(fds[0], 3);
    ::fcntl(3, F_SETFD, 0);  // kept across exec (dup2 onto itself keeps close-on-exec)
    if (devnull >= 0) {
      ::dup2(devnull, 0);
      ::dup2(devnull, 1);
      ::dup2(devnull, 2);
    }
    ::syscall(SYS_close_range, 4U, ~0U, 0U);
    ::execle("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr), env);
    ::_exit(127);
  }
  ::close(fds[0]);
  if (devnull >= 0) ::close(devnull);
  if (child < 0) {
    ::close(fds[1]);
    return;
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  watchdog_ = fds[1];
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
