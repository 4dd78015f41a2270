// kelvo-server: the reference game server.
//   kelvo-server [--port P] [--host H] [--data-dir DIR] [--db FILE] [--settings FILE]
//                [--deploy key=value]... [--content-dir DIR] [--min-version V] [--quiet]
//   kelvo-server admin [--data-dir DIR | --db FILE|URL] gift UID CODE VALUE | block UID MESSAGE |
//                unblock UID | user UID | export FILE | import FILE | seed-board N [--seed S] |
//                mission list | mission add MID WEEK LEVEL STROKES BALL REWARD | mission remove MID |
//                tournament create (--level N | --course FILE.json) [--world W] [--gameover G]
//                  [--reset-tickets T] [--reset-limit L] [--start UNIX] [--hours H] [--number TEXT]
//                  [--balls 1,5,12] | tournament end KEY | tournament list | tournament log KEY [--uid UID]
// Port 0 picks a free port. The first line of output is the address it listens on; then one
// line per request.

#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <pthread.h>
#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/cli/Options.h"
#include "game/base/DeploySettings.h"
#include "server/kelvo-server/Admin.h"
#include "server/kelvo-server/Storage.h"
#include "server/kelvo-server/TournamentSchedule.h"
#include "server/kelvo-server/GameServer.h"

namespace fs = std::filesystem;
using namespace kelvo::server;

namespace {

// Tries XDG_DATA_HOME, then HOME, and last a folder relative to the working directory. A variable
// that is set but empty counts as unset, because the first character is tested too.
std::string DefaultDataDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return (fs::path(x) / "kelvo-server").string();
  if (const char* h = std::getenv("HOME"); h && *h) return (fs::path(h) / ".local/share/kelvo-server").string();
  return "kelvo-server-data";
}

// The proof that ships for a level, or 0 strokes when there is none.
int ProofStrokes(const std::string& contentDir, std::int64_t level) {
  // The level is padded to four digits: level 7 reads level_0007.json, level 1000 reads
  // level_1000.json. Even the longest int fits in the 32 bytes.
  char name[32];
  std::snprintf(name, sizeof name, "level_%04d.json", static_cast<int>(level));
  std::ifstream in(fs::path(contentDir) / "proofs" / name);
  if (!in) return 0;
  // Parsing runs with exceptions off, so a broken file gives a value that is not an object and
  // ends as 0, the same answer as a missing file or a stroke count below 1.
  const auto proof = nlohmann::json::parse(in, nullptr, false);
  return proof.is_object() && proof.value("strokes", 0) > 0 ? proof.value("strokes", 0) : 0;
}

// Runs one of the mission commands and returns the process's exit code: 0 when done, 1 when the
// mission was refused or is not there. With neither list nor add set the command is remove, which
// reads only row.mid. contentDir is a copy because the add path may fill it in for itself.
int AdminMissionCommand(Database& db, bool list, bool add, const MissionRow& row, std::string contentDir,
                        const std::string& settingsFile) {
  if (list) {
    for (const MissionRow& m : AdminListMissions(db)) std::cout << DescribeMission(m) << "\n";
    return 0;
  }
  // The mission is stored before its target is compared with the shipped proof, so an ambitious
  // target only brings a warning and the exit code stays 0.
  if (add) {
    std::string why;
    if (!AdminAddMission(db, row, &why)) {
      std::cerr << "kelvo-server: " << why << "\n";
      return 1;
    }
    std::cout << DescribeMission(row) << "\n";
    if (contentDir.empty()) {
      const fs::path s = settingsFile.empty() ? kelvo::DeploySettings::DefaultPath() : settingsFile;
      contentDir = s.parent_path().parent_path().string();
    }
    // With a proof of 4 strokes, a target of 3 warns and a target of 4 does not. A level without a
    // proof gives 0 strokes, which is not above a target of 0 or more, so nothing is printed.
    if (const int strokes = ProofStrokes(contentDir, row.lv); strokes > row.strks)
      std::cerr << "kelvo-server: warning: the shipped proof of level " << row.lv << " takes " << strokes
                << " strokes; a target of " << row.strks << " may not be reachable\n";
    return 0;
  }
  if (!AdminRemoveMission(db, row.mid)) {
    std::cerr << "kelvo-server: no mission " << row.mid << "\n";
    return 1;
  }
  std::cout << "removed mission " << row.mid << "\n";
  return 0;
}

}  // namespace

// Registers the options, parses them, then takes one of two paths: an admin command that opens the
// database, does its work and returns, or the server, which runs until a signal stops it. The exit
// code is 0 for success, 2 for unusable settings or a bad tournament plan, and 1 for other
// failures, including an exception that reaches the last catch.
int main(int argc, char** argv) {
  engine::cli::App app{"Kelvoshot reference game server"};
  ServerOptions opt;
  // Set before parsing, so it stays in force when --data-dir is not given. The database path is
  // worked out only after parsing and so follows the folder finally chosen.
  opt.dataDir = DefaultDataDir();
  std::string settingsFile;
  std::vector<std::string> overrides;
  bool quiet = false;
  app.add_option("--port", opt.port, "port to listen on (0: any free port)")->capture_default_str();
  app.add_option("--host", opt.host, "address to listen on")->capture_default_str();
  app.add_option("--data-dir", opt.dataDir, "folder of the database, config/ and sound/")->capture_default_str();
  app.add_option("--db", opt.dbPath,
                 "SQLite database file (default <data-dir>/kelvo.db) or postgresql://user@host:port/dbname "
                 "(password from PGPASSWORD or ~/.pgpass)");
  app.add_option("--db-connections", opt.dbConnections, "PostgreSQL connections of this process")->capture_default_str();
  // The options write plain integers while the server wants durations. The defaults are copied out
  // here and written back after parsing, so a flag that is not given returns its default
  // unchanged.
  int requestMs = static_cast<int>(opt.http.requestTimeout.count());
  int idleMs = static_cast<int>(opt.http.keepAliveIdle.count());
  int graceMs = static_cast<int>(opt.http.stopGrace.count());
  app.add_option("--request-timeout", requestMs, "milliseconds for a whole request (headers and body) to arrive")
      ->capture_default_str();
  app.add_option("--keepalive-idle", idleMs, "milliseconds a kept-alive connection may wait for its next request")
      ->capture_default_str();
  app.add_option("--stop-grace", graceMs, "milliseconds requests in flight get to finish after SIGTERM")
      ->capture_default_str();
  app.add_option("--max-connections", opt.http.maxConnections, "open connections at most")->capture_default_str();
  // Assigned before the option is registered, so this program's cap replaces whatever
  // ServerOptions starts with and is also the value shown as the default.
  opt.http.maxPerAddress = 256;
  app.add_option("--max-per-address", opt.http.maxPerAddress,
                 "open connections from one address at most (0: no cap; behind a front that caps, 0)")
      ->capture_default_str();
  // A quarter of the hardware threads, but at least 2: 16 threads give 4, and 4 threads give 1,
  // which is raised to 2. The library may report 0 when it cannot tell, and that gives 2 as well.
  opt.http.ioThreads = static_cast<int>(std::max(2u, std::thread::hardware_concurrency() / 4));
  opt.http.workerThreads = 0;
  app.add_option("--io-threads", opt.http.ioThreads, "threads moving bytes")->capture_default_str();
  app.add_option("--workers", opt.http.workerThreads, "threads running requests (0: from the database)")
      ->capture_default_str();

  app.add_option("--settings", settingsFile, "deploy settings file (default content/settings/deploy.json)");
  app.add_option("--deploy", overrides, "override one deploy setting: key=value");
  app.add_option("--content-dir", opt.contentDir, "content folder with course_N.txt for tournament holes");
  app.add_option("--sound-dir", opt.soundDir, "folder of world music files (default <data-dir>/sound)");
  app.add_option("--min-version", opt.minVersion, "oldest application version served")->capture_default_str();
  app.add_flag("--quiet", quiet, "no request log (otherwise one JSON line per request on standard output)");

  auto* admin = app.add_subcommand("admin", "operator commands on the database");
  // One variable serves gift, block, unblock and user, since one command runs per start. file and
  // keyno are shared between their commands in the same way.
  std::int64_t uid = 0;
  std::string code, message;
  std::int64_t value = 0;
  auto* gift = admin->add_subcommand("gift", "set a gift code (negative value: forfeit)");
  gift->add_option("uid", uid)->required();
  gift->add_option("code", code)->required();
  gift->add_option("value", value)->required();
  auto* block = admin->add_subcommand("block", "set a block notice");
  block->add_option("uid", uid)->required();
  block->add_option("message", message)->required();
  auto* unblock = admin->add_subcommand("unblock", "clear the block notice");
  unblock->add_option("uid", uid)->required();
  auto* user = admin->add_subcommand("user", "show a user");
  user->add_option("uid", uid)->required();
  std::string file;
  auto* exportCmd = admin->add_subcommand("export", "write the whole database to FILE (JSON lines), e.g. to move to PostgreSQL");
  exportCmd->add_option("file", file, "file to write ('-': standard output)")->required();
  auto* importCmd = admin->add_subcommand("import", "read an exported FILE into a database without users (--db picks it)");
  importCmd->add_option("file", file, "file to read ('-': standard input)")->required();
  int seedCount = 0;
  std::uint64_t seedValue = 1;
  auto* seedBoard = admin->add_subcommand("seed-board", "add N generated players to both boards (deterministic)");
  seedBoard->add_option("count", seedCount, "how many players")->required()->check(engine::cli::Range(1, 1000000));
  seedBoard->add_option("--seed", seedValue, "the generator's seed (default 1)");
  auto* mission = admin->add_subcommand("mission", "the mission catalogue the game offers from");
  // The add command fills the whole row; remove fills only its number.
  MissionRow row;
  auto* missionList = mission->add_subcommand("list", "print every mission");
  auto* missionAdd = mission->add_subcommand(
      "add", "add a mission: clear LEVEL in at most STROKES strokes (with BALL, 0 for any) on day WEEK "
             "(0 Sunday .. 6 Saturday, -1 any day) for REWARD tickets");
  missionAdd->add_option("mid", row.mid, "mission number (1 or more, not in use)")->required();
  missionAdd->add_option("week", row.week, "day of the week, -1 for any day")->required();
  missionAdd->add_option("level", row.lv, "level 1 to 1000")->required();
  missionAdd->add_option("strokes", row.strks, "most strokes allowed")->required();
  missionAdd->add_option("ball", row.ball, "ball to use, 0 for any")->required();
  missionAdd->add_option("reward", row.reward, "free tickets on clearing")->required();
  auto* missionRemove = mission->add_subcommand("remove", "remove a mission");
  missionRemove->add_option("mid", row.mid)->required();
  mission->require_subcommand(1);
  auto* tournament = admin->add_subcommand("tournament", "create, end, list tournaments and print their play logs");
  TournamentPlan plan;
  // A start of 0 means that no start was given. The plan holds an optional, so the value is moved
  // there after parsing, and only when it is above 0.
  std::int64_t keyno = 0, start = 0, logUid = 0;
  // A floating-point number, so that parts of an hour work: 0.5 becomes 1800 seconds.
  double hours = 7 * 24;
  // Minus one stands for "not given", because 0 is a real world and must stay selectable.
  int world = -1;
  auto* tmCreate = tournament->add_subcommand("create", "a tournament on a level's hole or a course file");
  auto* levelOpt = tmCreate->add_option("--level", plan.level, "level whose hole is played (1-1000)");
  auto* courseOpt = tmCreate->add_option("--course", plan.courseFile, "course in its JSON form");
  // This rules out giving both sources of a hole. Giving neither is caught later, in the create
  // branch.
  levelOpt->excludes(courseOpt);
  tmCreate->add_option("--world", world, "world scenery 0-9 (default: the level's, 0 for a course file)");
  tmCreate->add_option("--gameover", plan.gameover, "strokes at which the hole is lost")->capture_default_str();
  tmCreate->add_option("--reset-tickets", plan.resetTickets, "tickets a reset costs")->capture_default_str();
  tmCreate->add_option("--reset-limit", plan.resetLimit, "resets allowed")->capture_default_str();
  tmCreate->add_option("--start", start, "start, unix seconds (default now)");
  tmCreate->add_option("--hours", hours, "length in hours")->capture_default_str();
  tmCreate->add_option("--number", plan.number, "display number (default the key number)");
  tmCreate->add_option("--balls", plan.usableBall, "allowed balls, comma-separated (default any)");
  auto* tmEnd = tournament->add_subcommand("end", "end a tournament now and award its places");
  tmEnd->add_option("key", keyno)->required();
  auto* tmList = tournament->add_subcommand("list", "every tournament, newest first");
  auto* tmLog = tournament->add_subcommand("log", "the stored play logs of a tournament as JSON lines, best first");
  tmLog->add_option("key", keyno)->required();
  tmLog->add_option("--uid", logUid, "only this player's");
  tournament->require_subcommand(1);
  admin->require_subcommand(1);
  // A returned code means that the run ends here with that code; without one, the parsed values
  // are ready to use.
  if (auto code = app.parse(argc, argv)) return *code;
  opt.http.requestTimeout = std::chrono::milliseconds(requestMs);
  opt.http.keepAliveIdle = std::chrono::milliseconds(idleMs);
  opt.http.stopGrace = std::chrono::milliseconds(graceMs);

  try {
    if (admin->parsed()) {
      // Derived after parsing, so that --data-dir counts; an explicit --db wins. The server path
      // below repeats this rule, so both work on the same database when started with the same
      // flags.
      if (opt.dbPath.empty()) opt.dbPath = (fs::path(opt.dataDir) / "kelvo.db").string();
      // A fresh server has no folder yet (seeding a board comes before the first start).
      if (!IsPostgresUrl(opt.dbPath) && !fs::path(opt.dbPath).parent_path().empty())
        fs::create_directories(fs::path(opt.dbPath).parent_path());
      auto storage = OpenStorage(opt.dbPath, 1);
      // The schema is brought up to date before any command touches the tables, so that a command
      // also works on a database that has just been created.
      ApplyMigrations(*storage);
      auto lease = storage->Acquire();
      // db refers to what the lease holds, so the lease has to stay alive until the command has
      // finished.
      Database& db = *lease;
      // A file name of "-" selects the standard streams. The row count goes to standard error, so
      // that an export written to standard output holds nothing but its own lines and can be piped
      // into an import.
      if (exportCmd->parsed() || importCmd->parsed()) {
        std::ofstream fout;
        std::ifstream fin;
        std::int64_t rows = 0;
        if (exportCmd->parsed()) {
          if (file != "-") fout.open(file, std::ios::binary | std::ios::trunc);
          if (file != "-" && !fout) throw std::runtime_error("cannot write " + file);
          rows = AdminExport(db, file == "-" ? std::cout : fout, std::cerr);
          // Written lines may still sit in the stream's buffer. The flush forces them out here, so
          // a full disk ends in an error and not in a report of success.
          if (file != "-" && !(fout.flush())) throw std::runtime_error("cannot write " + file);
        } else {
          if (file != "-") fin.open(file, std::ios::binary);
          if (file != "-" && !fin) throw std::runtime_error("cannot read " + file);
          rows = AdminImport(db, file == "-" ? std::cin : fin, std::cerr);
        }
        std::cerr << "kelvo-server: " << rows << " rows " << (exportCmd->parsed() ? "exported from " : "imported into ")
                  << storage->Describe() << "\n";
        return 0;
      }
      if (seedBoard->parsed()) {
        // Flushed at once, so that the operator sees the line before the work starts, even through
        // a pipe.
        std::cout << "seeding " << seedCount << " players..." << std::endl;
        const auto [first, last] =
            AdminSeedBoard(db, seedCount, seedValue, static_cast<std::int64_t>(std::time(nullptr)));
        std::cout << "seeded " << seedCount << " players (users " << first << " to " << last
                  << ") on the level and course boards" << std::endl;
        return 0;
      }
      if (mission->parsed()) return AdminMissionCommand(db, missionList->parsed(), missionAdd->parsed(), row, opt.contentDir,
                                                         settingsFile);
      if (tournament->parsed()) {
        // Read once, so that creating or ending a tournament and listing it afterwards use the
        // same moment.
        const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
        if (tmCreate->parsed()) {
          // Level 0 means that no level was given, so one of the two sources must be present
          // before the settings are loaded.
          if (plan.level == 0 && plan.courseFile.empty()) {
            std::cerr << "kelvo-server: tournament create needs --level or --course\n";
            return 2;
          }
          std::string error;
          // Only create needs the deploy settings, since a course file is encoded with their
          // password. Ending, listing and printing logs work without a settings file.
          auto settings = kelvo::DeploySettings::Load(settingsFile, overrides, &error);
          if (!settings) {
            std::cerr << "kelvo-server: " << error << "\n";
            return 2;
          }
          opt.settings = *settings;
          if (opt.contentDir.empty()) {
            const fs::path sp = settingsFile.empty() ? kelvo::DeploySettings::DefaultPath() : settingsFile;
            opt.contentDir = sp.parent_path().parent_path().string();
          }
          // A negative world leaves the optional empty, and the hole then takes its default world.
          // World 0 is passed on as a real choice.
          if (world >= 0) plan.world = world;
          if (start > 0) plan.start = start;
          // Fractions of a second are cut off: 1.5 hours give 5400 seconds.
          plan.seconds = static_cast<std::int64_t>(hours * 3600.0);
          std::int64_t key = 0;
          // A plan that is refused is caught here and not by the outer catch, so that it exits
          // with 2, like other bad input, and not with 1.
          try {
            db.Transaction([&] { key = CreateTournament(db, opt, plan, now); });
          } catch (const std::runtime_error& e) {
            std::cerr << "kelvo-server: " << e.what() << "\n";
            return 2;
          }
          // The listing is reused to show just the new tournament. The space after the number
          // matters: "key=1 " does not match the line of key 10, while "key=1" would.
          for (const auto& line : ListTournaments(db, now))
            if (line.rfind("key=" + std::to_string(key) + " ", 0) == 0) std::cout << line << "\n";
          return 0;
        }
        if (tmEnd->parsed()) {
          bool found = false;
          // The result leaves the transaction through the captured flag; false means that the key
          // is unknown, and nothing is listed then.
          db.Transaction([&] { found = EndTournament(db, keyno, now); });
          if (!found) {
            std::cerr << "kelvo-server: no tournament " << keyno << "\n";
            return 1;
          }
          for (const auto& line : ListTournaments(db, now))
            if (line.rfind("key=" + std::to_string(keyno) + " ", 0) == 0) std::cout << line << "\n";
          return 0;
        }
        if (tmList->parsed()) {
          for (const auto& line : ListTournaments(db, now)) std::cout << line << "\n";
          return 0;
        }
        // Standard output carries only the logs, so a script can read each line as JSON. The note
        // about an empty result goes to standard error, and the exit code of 1 tells it apart from
        // a result with logs.
        if (tmLog->parsed()) {
          const auto logs = TournamentLogs(db, keyno, logUid);
          for (const auto& l : logs) std::cout << l << "\n";
          if (logs.empty()) std::cerr << "kelvo-server: no play log stored for tournament " << keyno << "\n";
          return logs.empty() ? 1 : 0;
        }
      }
      // What is left is gift, block, unblock and user. The first three report through ok whether
      // they succeeded, and each then prints the user as it stands after the change.
      bool ok = true;
      if (gift->parsed()) ok = AdminSetGift(db, uid, code, value);
      if (block->parsed()) ok = AdminSetBlock(db, uid, message);
      if (unblock->parsed()) ok = AdminSetBlock(db, uid, "");
      if (ok) std::cout << AdminDescribeUser(db, uid) << "\n";
      // The user command changes nothing, so ok stays true for it; an empty description is what
      // tells that the user does not exist.
      if (!ok || AdminDescribeUser(db, uid).empty()) {
        std::cerr << "kelvo-server: no user " << uid << "\n";
        return 1;
      }
      return 0;
    }

    std::string error;
    auto settings = kelvo::DeploySettings::Load(settingsFile, overrides, &error);
    if (!settings) {
      std::cerr << "kelvo-server: " << error << "\n";
      return 2;
    }
    // Problems found here are printed but do not stop the server; only settings that fail to load
    // do.
    for (const auto& p : settings->Validate()) std::cerr << "kelvo-server: warning: " << p << "\n";
    opt.settings = *settings;
    if (opt.contentDir.empty()) {
      const fs::path s = settingsFile.empty() ? kelvo::DeploySettings::DefaultPath() : settingsFile;
      opt.contentDir = s.parent_path().parent_path().string();
    }
    opt.log = quiet ? nullptr : &std::cout;

    // SIGINT and SIGTERM end the server cleanly; they are taken by one waiting thread.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Blocked before the server is created, because a new thread inherits the mask of the thread
    // that starts it. A thread started earlier would still have the signals open, and one
    // delivered there would end the process at once, without the orderly stop.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    if (opt.dbPath.empty()) opt.dbPath = (fs::path(opt.dataDir) / "kelvo.db").string();
    GameServer server(opt);
    // Binding comes before the address is printed, since with port 0 the real port is known only
    // then. The line is flushed so that a program that started the server can read it from a pipe.
    server.Bind();
    std::cout << "kelvo-server listening on " << server.BaseURL() << std::endl;
    std::cout << "  api " << server.ApiURL() << "  config " << server.ConfigURL() << "  sound " << server.SoundURL()
              << "  data " << opt.dbPath << std::endl;
    // Only Stop() ends Run(): the waiter is always done by then.
    std::thread waiter([&] {
      int sig = 0;
      // A signal that arrives after the mask is set but before this call stays pending and is
      // taken here, so an early stop request is not lost.
      sigwait(&signals, &sig);
      std::cout << "kelvo-server stopping: finishing requests in flight" << std::endl;
      // This runs on an ordinary thread and not inside a signal handler, so it may print, take
      // locks and allocate.
      server.Stop();
    });
    server.Run();
    // The waiter uses server and signals by reference, so it must be finished before they go out
    // of scope; destroying a thread that is still joinable would also end the process.
    waiter.join();
    std::cout << "kelvo-server stopped" << std::endl;
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "kelvo-server: " << e.what() << "\n";
    return 1;
  }
}
