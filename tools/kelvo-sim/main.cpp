// kelvo-sim: plays one hole headless through the real game scene from a list of shots and
// prints one JSON object per line for every event, then a summary line.
//
//   kelvo-sim [--content-dir D] [--data-dir D [--sync-data]]
//             (--level N | --course FILE.json | --course-hole C-H)
//             [--thresholds A,B,C,D] [--world W] [--mission TARGET[:REWARD]]
//             [--shots YAW:POWER[:WAIT][,...]] [--max-seconds S] [--bench]
//
// With both --course and --level the course file is played as that level (its thresholds,
// world and stored progress). --course-hole plays hole H of course C in course mode, as the
// game plays it: the course scene "C<C>" on top of the game scene, that hole's tee and camera.
// A shot is played WAIT frames (default 0) after the hole starts accepting one (ball at rest,
// ball camera, input shown).
// Errors give one line on stderr and exit status 2.
#include "engine/base/Log.h"
#include "engine/cli/Options.h"
#include "game/sim/HoleSimulator.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "kelvo-sim: %s\n", message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  engine::cli::App app{"Plays one hole headless from a list of shots and prints its events as JSON lines."};
  kelvo::SimOptions opt;
  std::string shots, thresholds, mission;
  int world = -1;
  bool bench = false, verbose = false;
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
  app.add_flag("--bench", bench, "print only the summary, with the speed (simulated s per wall s)");
  app.add_flag("--verbose", verbose, "debug log");
  if (auto code = app.parse(argc, argv, [](const std::string& message) { return Fail(message); })) return *code;
  if (courseHoleOpt->count() > 0) {
    if (level->count() > 0 || !opt.courseFile.empty()) return Fail("--course-hole plays a course hole alone: no --level or --course");
    if (!kelvo::ParseCourseHole(courseHole, opt.courseNumber, opt.courseHole))
      return Fail("bad --course-hole '" + courseHole + "': expected C-H, course 1 to 5 and hole 1 to 9");
  } else if (opt.courseFile.empty() && level->count() == 0) {
    return Fail("give --level N, --course FILE.json or --course-hole C-H");
  }
  engine::log::SetVerbose(verbose);

  std::string error;
  if (!kelvo::ParseShotList(shots, opt.shots, &error)) return Fail(error);
  if (!thresholds.empty()) {
    kelvo::StrokeThresholds t{};
    if (!kelvo::ParseThresholds(thresholds, t, &error)) return Fail(error);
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
      return Fail("bad mission '" + mission + "': expected TARGET[:REWARD]");
    }
  }

  auto sim = std::make_unique<kelvo::HoleSimulator>(opt);
  if (!sim->Setup(&error)) return Fail(error);
  // Wall time of the play itself (the set-up of engine, data and scene is not counted).
  const auto wallStart = std::chrono::steady_clock::now();
  kelvo::SimResult r = sim->Run([&](const nlohmann::json& ev) {
    if (!bench) std::cout << ev.dump() << '\n';
  });
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

  nlohmann::json end = {{"event", "end"},
                        {"state", r.state},
                        {"strokes", r.strokes},
                        {"stars", r.stars},
                        {"gameOver", r.gameOver},
                        {"sim_seconds", std::round(r.simSeconds * 1000.0) / 1000.0},
                        {"wall_seconds", std::round(wall * 1e6) / 1e6},
                        {"ball_path_hash", r.ballPathHash},
                        {"sounds", r.sounds}};
  if (bench) end["speed"] = wall > 0 ? std::round(r.simSeconds / wall) : 0.0;
  std::cout << end.dump() << std::endl;
  // The hole, its engine and the data folder's files are closed here; the process-wide caches
  // (prefabs, built-in sprites, OpenSSL's tables) are left to the system, which frees them at
  // once, where destroying them one by one costs more than a short hole's play. Builds with a
  // leak checker end the ordinary way, so it still sees everything.
  sim.reset();
#if defined(__SANITIZE_ADDRESS__)
  return 0;
#else
  std::fflush(nullptr);
  std::_Exit(0);
#endif
}
