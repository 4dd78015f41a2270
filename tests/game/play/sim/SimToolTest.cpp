// kelvo-sim from the command line: a hole played from a shot list, and its errors.
#include "HoleFixture.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <fstream>
#include <cstdio>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace kelvo::test {
namespace {

// Runs the built kelvo-sim binary as a child process and checks what a caller sees: the exit
// status, the JSON object on each stdout line and the text on stderr. The cases hand RunSim one
// argument string and judge the Output it returns; only the link check starts readelf itself.
// Files made here carry the process id in their names, so cases running side by side in separate
// processes do not collide. Order matters where runs share a data folder, because each run reads
// the bests that the one before it stored.
struct Output {
  // Stays -1, which no exit code can be, when the process could not be started or did not exit
  // normally.
  int status = -1;
  std::vector<std::string> lines;  // stdout
  std::string err;
};

// The arguments are pasted into a shell command as they are, so the shell splits them at spaces
// and a value containing one would need its own quotes.
Output RunSim(const std::string& args) {
  // One stderr file per test process: CTest runs the cases side by side.
  const std::string errFile = std::filesystem::temp_directory_path() /
                              ("kelvo_sim_tool_stderr_" + std::to_string(getpid()) + ".txt");
  const std::string cmd = std::string(KELVO_BINARY_DIR) + "/tools/kelvo-sim/kelvo-sim " + args + " 2>" + errFile;
  Output out;
  // popen hands back a single pipe, here stdout; that is why stderr takes the detour through a
  // file.
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  std::array<char, 4096> buf{};
  // Output is read to its end before pclose, so the child cannot block on a full pipe. A line
  // longer than the buffer arrives in pieces and is whole again here before it is split.
  std::string all;
  while (fgets(buf.data(), buf.size(), p)) all += buf.data();
  const int rc = pclose(p);
  // pclose returns a wait status, not the exit code: on Linux an exit with 2 arrives as 512, and
  // WEXITSTATUS turns it back into 2.
  out.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  std::istringstream in(all);
  for (std::string line; std::getline(in, line);) out.lines.push_back(line);
  {
    std::ifstream e(errFile);
    // With a NUL as delimiter getline takes the whole text, newlines included, which the one-line
    // check on errors counts.
    std::getline(e, out.err, '\0');
  }
  std::filesystem::remove(errFile);
  return out;
}

// A short-lived simulator process pays for every shared library it loads at start (the window and
// sound libraries alone pull in dozens). Nothing it runs needs them, so linking one again — say
// because a file that calls them got compiled into a batch with files the simulator does use —
// is a fault this catches.
TEST(SimTool, LinksNoWindowSoundOrNetworkLibrary) {
  // The dynamic section names direct dependencies only; what those libraries load in turn is not
  // listed.
  const std::string cmd = "readelf -d " + std::string(KELVO_BINARY_DIR) + "/tools/kelvo-sim/kelvo-sim";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::array<char, 4096> buf{};
  std::vector<std::string> needed;
  while (fgets(buf.data(), buf.size(), p)) {
    const std::string line = buf.data();
    const auto open = line.find("(NEEDED)");
    const auto lb = line.find('[');
    const auto rb = line.find(']');
    // An entry ending in "[libm.so.6]" yields "libm.so.6".
    if (open != std::string::npos && lb != std::string::npos && rb > lb) needed.push_back(line.substr(lb + 1, rb - lb - 1));
  }
  // If readelf failed there would be no names and the loop below would pass without checking
  // anything; this and the next line rule that out.
  ASSERT_EQ(pclose(p), 0);
  ASSERT_FALSE(needed.empty());
  for (const char* banned : {"libSDL2", "libGL", "libEGL", "libX11", "libopenal", "libmodplug", "libcurl"}) {
    // rfind from position 0 is a prefix test, so "libSDL2" also matches a name such as
    // libSDL2_mixer-2.0.so.0.
    for (const auto& lib : needed) EXPECT_NE(lib.rfind(banned, 0), 0u) << "kelvo-sim links " << lib;
  }
}

TEST(SimTool, ErrorsGiveOneLineAndStatusTwo) {
  const std::string course = ExampleCourse();
  const std::string badCourse = std::filesystem::temp_directory_path() /
                                ("kelvo_sim_bad_course_" + std::to_string(getpid()) + ".json");
  // The text is valid JSON with a word as the position, so the refusal has to come from the
  // content. The temporary stream closes at the end of the statement, before the tool reads the
  // file.
  std::ofstream(badCourse) << R"({"records": [{"name": "Tee", "position": "north"}]})";
  // A content folder whose level 1 is a line that does not decode: the run stops at once.
  const auto badLines = std::filesystem::temp_directory_path() / ("kelvo_sim_bad_lines_" + std::to_string(getpid()));
  std::filesystem::create_directories(badLines);
  std::ofstream(badLines / "course_0.txt") << "bm90IGEgY291cnNlIGxpbmU=\n";
  // Each row pairs the arguments with a fragment of the expected message. Among the shots, 0:0.7
  // and 0:12 are played in other cases, while 0:0.5 and 0:40 must be refused here.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"--level 1 --content-dir " + badLines.string(), "the course data line of level 1 cannot be read"},
      {"--level 0", "unknown level"},
      {"--level 1001", "unknown level"},
      {"--level 3 --content-dir " + std::string(KELVO_SOURCE_DIR) + "/tests/game/play/sim/data", "no course data"},
      {"--course " + badCourse, "bad course file"},
      {"--course " + course + " --shots 10", "bad shot"},
      {"--course " + course + " --shots 0:40", "bad shot"},
      {"--course " + course + " --shots 0:0.5", "bad shot"},
      {"--course " + course + " --shots 0:3:-1", "bad shot"},
      {"--course " + course + " --shots 0:3:2.5", "bad shot"},
      {"--course " + course + " --shots 0:3:4:1", "bad shot"},
      {"--course " + course + " --thresholds 1,2,3", "bad thresholds"},
      {"--course /no/such/file.json", "course"},
      {"", "--level"},
      {"--holes /no/such/holes.txt", "cannot read the holes file"},
      {"--holes - --level 1", "--holes takes each hole from its lines"},
  };
  for (const auto& [args, what] : cases) {
    const Output o = RunSim(args);
    EXPECT_EQ(o.status, 2) << args;
    EXPECT_TRUE(o.lines.empty()) << args;
    EXPECT_NE(o.err.find(what), std::string::npos) << args << " -> " << o.err;
    // Exactly one newline means the message is finished and nothing, such as a usage text, follows
    // it.
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << args << " -> " << o.err;
  }
  std::filesystem::remove_all(badLines);
}

// A limit-5 hole played twice on one data folder: the best and the bonus best are stored and
// read back by the next run.
TEST(SimTool, FirstClearAndReplayOnOneDataFolder) {
  const std::string dataDir = std::filesystem::temp_directory_path() /
                              ("kelvo_sim_tool_data_" + std::to_string(getpid()));
  // A best left in a folder of the same name would turn the first run into a replay and change its
  // bonus.
  std::filesystem::remove_all(dataDir);
  const std::string base = "--course " + LaneCourse() + " --level 7 --thresholds 2,3,4,5 --data-dir " + dataDir;
  // Without a clear event this returns null, and the comparisons on its fields then fail instead
  // of crashing.
  auto clearOf = [](const Output& o) {
    for (const std::string& l : o.lines)
      if (auto j = nlohmann::json::parse(l); j["event"] == "clear") return j;
    return nlohmann::json();
  };
  const Output first = RunSim(base + " --shots 0:0.7,0:12");
  ASSERT_EQ(first.status, 0) << first.err;
  nlohmann::json end = nlohmann::json::parse(first.lines.back());
  nlohmann::json clear = clearOf(first);
  EXPECT_EQ(end["state"], "BallInCup");
  EXPECT_EQ(end["strokes"], 2);
  EXPECT_EQ(clear["stars"], 3);
  EXPECT_EQ(clear["bonus"], 8) << "first clear of a limit-5 hole in 2: (5 - 2) * 2 + 2";
  EXPECT_EQ(clear["best"], false) << "a first clear is not an improved best";

  // The folder now holds a best of 2. Three strokes miss the first threshold, 2, but meet the
  // second, 3, hence two stars.
  const Output replay = RunSim(base + " --shots 0:0.7,0:0.7,0:12");
  ASSERT_EQ(replay.status, 0) << replay.err;
  end = nlohmann::json::parse(replay.lines.back());
  clear = clearOf(replay);
  EXPECT_EQ(end["strokes"], 3);
  EXPECT_EQ(clear["stars"], 2);
  EXPECT_EQ(clear["bonus"], 0) << "(2 - 3) * 2 is raised to 0";
  EXPECT_EQ(clear["best"], false);
  std::filesystem::remove_all(dataDir);
}

// Many holes in one process (--holes): the same holes as separate runs, one after another on
// one data folder, with the same events and ball paths; a line that cannot be played gives an
// error line and the next line is still played.
TEST(SimTool, HolesFromAFileMatchSeparateRuns) {
  const auto tmp = std::filesystem::temp_directory_path();
  const std::string pid = std::to_string(getpid());
  // Batch and separate runs each get an empty folder, so both sides start with a first clear.
  const std::string batchData = tmp / ("kelvo_sim_holes_data_" + pid), runData = tmp / ("kelvo_sim_runs_data_" + pid);
  const std::string holes = tmp / ("kelvo_sim_holes_" + pid + ".txt");
  std::filesystem::remove_all(batchData);
  std::filesystem::remove_all(runData);
  const std::string hole = "--course " + LaneCourse() + " --level 7 --thresholds 2,3,4,5";
  const std::vector<std::string> shots = {"0:0.7,0:12", "0:0.7,0:0.7,0:12"};
  std::ofstream(holes) << "# first clear, then a worse replay\n"
                       << hole << " --shots " << shots[0] << "\n\n"
                       << hole << " --shots 0:40\n"
                       << hole << "   --shots " << shots[1] << "\n";
  const Output batch = RunSim("--data-dir " + batchData + " --holes " + holes);
  EXPECT_EQ(batch.status, 2) << "one line could not be played";
  EXPECT_NE(batch.err.find("line 4: bad shot"), std::string::npos) << batch.err;

  // The events of each hole, split at its summary line (or its error line).
  std::vector<std::vector<std::string>> played(1);
  for (const std::string& l : batch.lines) {
    const auto j = nlohmann::json::parse(l);
    if (j["event"] == "end" || j["event"] == "error") {
      played.back().push_back(l);
      played.emplace_back();
    } else {
      played.back().push_back(l);
    }
  }
  // Each closing line opens a new group, so an empty one is left over after the last.
  played.pop_back();
  ASSERT_EQ(played.size(), 3u) << "two holes and one error";
  const auto error = nlohmann::json::parse(played[1].back());
  EXPECT_EQ(error["event"], "error");
  EXPECT_EQ(error["line"], 4);
  EXPECT_EQ(played[1].size(), 1u);

  const std::array<int, 2> lines = {2, 5};
  for (size_t i = 0; i < 2; ++i) {
    const Output run = RunSim(hole + " --data-dir " + runData + " --shots " + shots[i]);
    ASSERT_EQ(run.status, 0) << run.err;
    // Group 1 is the error, so the second hole is group 2. The separate runs must keep the batch's
    // order for the replay to find the same stored best.
    const std::vector<std::string>& fromBatch = played[i == 0 ? 0 : 2];
    ASSERT_EQ(fromBatch.size(), run.lines.size()) << "hole " << i;
    // Events are compared as raw text, so field order and number format count too; the last line
    // is left out because its timings differ.
    for (size_t k = 0; k + 1 < run.lines.size(); ++k) EXPECT_EQ(fromBatch[k], run.lines[k]) << "hole " << i;
    nlohmann::json a = nlohmann::json::parse(fromBatch.back()), b = nlohmann::json::parse(run.lines.back());
    EXPECT_EQ(a["line"], lines[i]);
    EXPECT_GT(a["setup_seconds"].get<double>(), 0.0);
    // Only wall_seconds is removed from the separate run, so a line or setup_seconds field
    // appearing there would fail the comparison.
    for (const char* key : {"line", "setup_seconds", "wall_seconds"}) a.erase(key);
    b.erase("wall_seconds");
    EXPECT_EQ(a, b) << "hole " << i;
  }
  std::filesystem::remove_all(batchData);
  std::filesystem::remove_all(runData);
  std::filesystem::remove(holes);
}

TEST(SimTool, PlaysAHoleAndEndsWithTheSummary) {
  // The fourth threshold, 4, is the stroke limit, so the fourth short shot ends the game with the
  // ball still outside the cup.
  const Output o = RunSim("--course " + ExampleCourse() + " --thresholds 1,2,3,4 --shots 0:0.7,0:0.7,0:0.7,0:0.7");
  ASSERT_EQ(o.status, 0) << o.err;
  ASSERT_FALSE(o.lines.empty());
  std::vector<nlohmann::json> events;
  for (const std::string& l : o.lines) events.push_back(nlohmann::json::parse(l));
  const nlohmann::json& end = events.back();
  EXPECT_EQ(end["event"], "end");
  EXPECT_EQ(end["strokes"], 4);
  EXPECT_EQ(end["gameOver"], true);
  EXPECT_EQ(end["state"], "BallStopped");
  EXPECT_EQ(end["ball_path_hash"].get<std::string>().size(), 16u);
  int shots = 0, rests = 0, gameovers = 0, steps = 0;
  double lastT = 0.0;
  for (size_t i = 0; i + 1 < events.size(); ++i) {
    const std::string kind = events[i]["event"];
    shots += kind == "shot";
    rests += kind == "rest";
    gameovers += kind == "gameover";
    if (kind == "step") {
      // Each shot switches to the accurate step; it ends below 4 units per second.
      const double step = events[i]["fixed_step"];
      // The comparison is exact, so the steps must be printed as 0.008 and 0.02, without the extra
      // digits of a widened float.
      EXPECT_TRUE(step == 0.008 || (step == 0.02 && events[i]["speed"].get<double>() < 4.0)) << events[i].dump();
      ++steps;
    }
    // Equal times pass; only going backwards fails.
    EXPECT_GE(events[i]["t"].get<double>(), lastT) << "events come in time order";
    lastT = events[i]["t"];
  }
  EXPECT_EQ(shots, 4);
  EXPECT_EQ(rests, 4);
  EXPECT_EQ(gameovers, 1);
  EXPECT_EQ(steps, 8) << "to 0.008 s at each of the 4 shots and back to 0.02 s each time";
}

}  // namespace
}  // namespace kelvo::test

namespace kelvo::test {
namespace {

// Both shot lists sink the ball, so both give a clear event; three strokes meet the target of 3
// and four miss it, though four is still within the limit of 7.
TEST(SimTool, MissionTargetThreeFromTheCommandLine) {
  const std::vector<std::pair<std::string, bool>> cases = {{"0:0.7,0:0.7,0:12", true},
                                                           {"0:0.7,0:0.7,0:0.7,0:12", false}};
  for (const auto& [shots, cleared] : cases) {
    const Output o = RunSim("--course " + LaneCourse() + " --level 9 --thresholds 3,4,5,7 --mission 3:2 --shots " + shots);
    ASSERT_EQ(o.status, 0) << o.err;
    nlohmann::json clear;
    for (const std::string& l : o.lines)
      if (auto j = nlohmann::json::parse(l); j["event"] == "clear") clear = j;
    // If no clear event came, the value is still null and contains returns false, so the case
    // stops here and names its shots.
    ASSERT_TRUE(clear.contains("mission")) << shots;
    EXPECT_EQ(clear["mission"]["cleared"], cleared) << shots;
    EXPECT_EQ(clear["mission"]["target"], 3);
  }
}

}  // namespace
}  // namespace kelvo::test
