// kelvo-sim: plays one hole headless through the real game scene from a list of shots and
// prints one JSON object per line for every event, then a summary line.
//
//   kelvo-sim [--content-dir D] [--data-dir D [--sync-data]]
//             (--level N | --course FILE.json | --course-hole C-H)
//             [--thresholds A,B,C,D] [--world W] [--mission TARGET[:REWARD]]
//             [--shots YAW:POWER[:WAIT][,...]] [--max-seconds S] [--bench]
//   kelvo-sim [--content-dir D] [--data-dir D [--sync-data]] [--bench] --holes FILE|-
//
// With both --course and --level the course file is played as that level (its thresholds,
// world and stored progress). --course-hole plays hole H of course C in course mode, as the
// game plays it: the course scene "C<C>" on top of the game scene, that hole's tee and camera.
// A shot is played WAIT frames (default 0) after the hole starts accepting one (ball at rest,
// ball camera, input shown).
//
// --holes plays many holes in one process, one a line of FILE (or of the standard input for
// "-"): each line holds the options of one hole as above, split at blanks; empty lines and
// lines starting with '#' are skipped. The command line's options are every line's defaults.
// Each hole is set up from scratch (its course read, its scene built, the data folder's record
// read and written), so holes played on one --data-dir see each other's progress as runs one
// after another would; only what a process keeps anyway (parsed prefabs, the checked course
// file, derived keys) is not done again. Each hole's output ends with its summary line, which
// also gives the line number and setup_seconds, the wall time of the hole outside its play (set-up
// and tear-down). A line that cannot be played gives {"event":"error","line":N,"message":...}
// and a line on stderr, and the next line is played; the exit status is then 2.
// While a hole plays, the data folder's databases are held by kelvo-sim: another program that
// opens them waits until the hole is closed.
// Errors give one line on stderr and exit status 2.
#include "engine/base/Log.h"
#include "engine/cli/Options.h"
#include "game/sim/HoleSimulator.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "kelvo-sim: %s\n", message.c_str());
  return 2;
}

// What one hole is played with, and how its output is shown.
struct Request {
  kelvo::SimOptions opt;
  bool bench = false;
  bool verbose = false;
  std::string holesFile;  // --holes: the holes to play, one a line
};

// Reads the options of `args` (args[0] is the program's name) into `req`, whose values are the
// defaults. Nothing when a hole is to be played; otherwise the exit status, after `onError`
// saw the message (or --help was printed). `topLevel`: the command line, where --holes may be
// given and nothing names a hole yet.
std::optional<int> ParseRequest(const std::vector<const char*>& args, Request& req, bool topLevel,
                                const std::function<int(const std::string&)>& onError) {
  kelvo::SimOptions& opt = req.opt;
  engine::cli::App app{"Plays one hole headless from a list of shots and prints its events as JSON lines."};
  std::string shots, thresholds, mission;
  int world = -1;
  app.add_option("--content-dir", opt.contentDir, "shipped content folder");
  app.add_option("--data-dir", opt.dataDir, "data folder: progress is read and stored there (default: none kept)");
  app.add_flag("--sync-data", opt.syncData, "sync every save of the data folder to the disk, as the game does");
  auto* level = app.add_option("--level", opt.level,
                               "level number 1-1000 (with --course: the course is played as that level)");
  auto* course = app.add_option("--course", opt.courseFile, "a course in its JSON form instead of the level's line");
  course->check(engine::cli::ExistingFile);
  std::string courseHole;
  auto* courseHoleOpt = app.add_option("--course-hole", courseHole, "hole H of course C in course mode, C-H (e.g. 1-1)");
  app.add_option("--thresholds", thresholds, "stroke thresholds A,B,C,D (three, two, one star, limit)");
  app.add_option("--world", world, "world scenery index 0-9")->check(engine::cli::Range(0, 9));
  app.add_option("--mission", mission, "play as a mission: stroke target and reward, TARGET[:REWARD]");
  app.add_option("--shots", shots, "shots YAW:POWER[:WAIT][,...]: power 0.7 to 17.85715, WAIT frames after the hole takes the stroke");
  app.add_option("--max-seconds", opt.maxSeconds, "simulated seconds at most")->check(engine::cli::PositiveNumber);
  app.add_flag("--bench", req.bench, "print only the summary, with the speed (simulated s per wall s)");
  app.add_flag("--verbose", req.verbose, "debug log");
  engine::cli::Option* holes = nullptr;
  if (topLevel)
    holes = app.add_option("--holes", req.holesFile,
                           "play many holes in one process: one hole's options a line of FILE ('-': standard input)");
  if (auto code = app.parse(static_cast<int>(args.size()), args.data(), onError)) return code;
  if (holes && holes->count() > 0) {
    if (level->count() > 0 || !opt.courseFile.empty() || courseHoleOpt->count() > 0 || !shots.empty())
      return onError("--holes takes each hole from its lines: no --level, --course, --course-hole or --shots");
    return std::nullopt;
  }
  if (courseHoleOpt->count() > 0) {
    if (level->count() > 0 || !opt.courseFile.empty()) return onError("--course-hole plays a course hole alone: no --level or --course");
    if (!kelvo::ParseCourseHole(courseHole, opt.courseNumber, opt.courseHole))
      return onError("bad --course-hole '" + courseHole + "': expected C-H, course 1 to 5 and hole 1 to 9");
  } else if (opt.courseFile.empty() && level->count() == 0) {
    return onError("give --level N, --course FILE.json or --course-hole C-H");
  }

  std::string error;
  if (!kelvo::ParseShotList(shots, opt.shots, &error)) return onError(error);
  if (!thresholds.empty()) {
    kelvo::StrokeThresholds t{};
    if (!kelvo::ParseThresholds(thresholds, t, &error)) return onError(error);
    opt.thresholds = t;
  }
  if (world >= 0) opt.world = world;
  if (!mission.empty()) {
    const auto colon = mission.find(':');
    try {
      size_t used = 0;
      const std::string target = mission.substr(0, colon);
      opt.missionTarget = std::stoi(target, &used);
      if (used != target.size() || *opt.missionTarget < 1) throw std::invalid_argument("target");
      if (colon != std::string::npos) {
        const std::string reward = mission.substr(colon + 1);
        opt.missionReward = std::stoi(reward, &used);
        if (used != reward.size() || opt.missionReward < 0) throw std::invalid_argument("reward");
      }
    } catch (const std::exception&) {
      return onError("bad mission '" + mission + "': expected TARGET[:REWARD]");
    }
  }
  return std::nullopt;
}

double Seconds(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// Plays the hole of `req`; false with `error` when it could not be set up. `line` > 0: a line
// of --holes, named in the summary with the hole's set-up time.
bool PlayHole(const Request& req, int line, std::string* error) {
  using Clock = std::chrono::steady_clock;
  const auto setupStart = Clock::now();
  auto sim = std::make_unique<kelvo::HoleSimulator>(req.opt);
  if (!sim->Setup(error)) return false;
  // Wall time of the play itself (the set-up of engine, data and scene is not counted).
  const auto wallStart = Clock::now();
  kelvo::SimResult r = sim->Run([&](const nlohmann::json& ev) {
    if (!req.bench) std::cout << ev.dump() << '\n';
  });
  const auto wallEnd = Clock::now();
  const double wall = Seconds(wallStart, wallEnd);
  // The hole, its engine and the data folder's files are closed before the summary, so the
  // next line's hole finds the record as this one left it.
  sim.reset();
  const double setup = Seconds(setupStart, wallStart) + Seconds(wallEnd, Clock::now());

  nlohmann::json end = {{"event", "end"},
                        {"state", r.state},
                        {"strokes", r.strokes},
                        {"stars", r.stars},
                        {"gameOver", r.gameOver},
                        {"sim_seconds", std::round(r.simSeconds * 1000.0) / 1000.0},
                        {"wall_seconds", std::round(wall * 1e6) / 1e6},
                        {"ball_path_hash", r.ballPathHash},
                        {"sounds", r.sounds}};
  if (req.bench) end["speed"] = wall > 0 ? std::round(r.simSeconds / wall) : 0.0;
  if (line > 0) {
    end["line"] = line;
    end["setup_seconds"] = std::round(setup * 1e6) / 1e6;
  }
  std::cout << end.dump() << std::endl;
  return true;
}

// The holes of --holes, one a line; 0, or 2 when a line could not be played.
int PlayHoles(const Request& base) {
  std::ifstream file;
  std::istream* in = &std::cin;
  if (base.holesFile != "-") {
    file.open(base.holesFile);
    if (!file) return Fail("cannot read the holes file '" + base.holesFile + "'");
    in = &file;
  }
  int status = 0, number = 0;
  for (std::string text; std::getline(*in, text);) {
    ++number;
    std::istringstream words(text);
    std::vector<std::string> parts;
    for (std::string w; words >> w;) parts.push_back(w);
    if (parts.empty() || parts[0][0] == '#') continue;
    std::vector<const char*> args{"kelvo-sim"};
    for (const std::string& p : parts) args.push_back(p.c_str());
    Request req = base;
    req.holesFile.clear();
    std::string error;
    const auto code = ParseRequest(args, req, false, [&](const std::string& message) {
      error = message;
      return 2;
    });
    if (code) {
      if (error.empty()) error = "the line gives no hole to play";
    } else {
      engine::log::SetVerbose(req.verbose);
      if (PlayHole(req, number, &error)) continue;
    }
    status = 2;
    std::fprintf(stderr, "kelvo-sim: line %d: %s\n", number, error.c_str());
    std::cout << nlohmann::json{{"event", "error"}, {"line", number}, {"message", error}}.dump() << std::endl;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Request req;
  std::vector<const char*> args(argv, argv + argc);
  if (auto code = ParseRequest(args, req, true, [](const std::string& message) { return Fail(message); }))
    return *code;
  engine::log::SetVerbose(req.verbose);

  int status = 0;
  if (!req.holesFile.empty()) {
    status = PlayHoles(req);
  } else {
    std::string error;
    if (!PlayHole(req, 0, &error)) return Fail(error);
  }
  // The holes, their engines and the data folder's files are closed by now; the process-wide
  // caches (prefabs, built-in sprites) are left to the system, which frees
  // them at once, where destroying them one by one costs more than a short hole's play.
  // Builds with a leak checker end the ordinary way, so it still sees everything.
#if defined(__SANITIZE_ADDRESS__)
  return status;
#else
  std::fflush(nullptr);
  std::_Exit(status);
#endif
}
