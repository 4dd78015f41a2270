// The kelvoshot program as a player or a script starts it.
#include "engine/render/Bitmap.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace {
// Put in single quotes in the command, so a build folder with spaces in its path still works.
const std::string kExe = std::string(KELVO_BINARY_DIR) + "/app/kelvoshot";

// A code of -1 means that the command could not be started or had no normal exit. The output holds
// standard output and standard error together, in the order they were written.
struct RunResult {
  int code;
  std::string output;
};

// Arguments here are fixed strings of this test, never outside input.
RunResult Kelvoshot(const std::string& args, const std::string& env = "") {
  // env goes in front of the program, so it can be a whole prefix command such as "env -u
  // DISPLAY", which then starts the program without that variable.
  const std::string cmd = env + " '" + kExe + "' " + args + " 2>&1";
  RunResult r{-1, {}};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
  // The pipe is read to its end first, so the program cannot stall on a full pipe while this call
  // waits for it.
  const int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}
}  // namespace

TEST(Kelvoshot, HeadlessRunsItsFramesAndStops) {
  // The process number keeps test processes that run side by side out of each other's folders.
  const auto data = std::filesystem::temp_directory_path() / ("kelvoshot_test_data_" + std::to_string(getpid()));
  const RunResult r = Kelvoshot("--headless --max-frames 5 --data-dir '" + data.string() + "'");
  EXPECT_EQ(r.code, 0) << r.output;
  // The overload with an error code does not throw, so a failed cleanup cannot fail the test.
  std::error_code ec;
  std::filesystem::remove_all(data, ec);
}

TEST(Kelvoshot, WithoutADisplayItSaysSoAndFails) {
  const RunResult r = Kelvoshot("--max-frames 5", "env -u DISPLAY -u WAYLAND_DISPLAY");
  EXPECT_NE(r.code, 0);
  EXPECT_NE(r.output.find("no display"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("--headless"), std::string::npos);
}

TEST(Kelvoshot, BadFlagsAreRefused) {
  // Each call is refused for its own reason: a size without a height, a screenshot without a
  // window, and a sample count of 3.
  EXPECT_NE(Kelvoshot("--size 12").code, 0);
  EXPECT_NE(Kelvoshot("--headless --screenshot x.png").code, 0);
  EXPECT_NE(Kelvoshot("--msaa 3 --headless").code, 0);
}

TEST(Kelvoshot, ScreenshotShowsAPicture) {
  const auto path = std::filesystem::temp_directory_path() / ("kelvoshot_test_shot_" + std::to_string(getpid()) + ".png");
  // A picture left from an earlier run would let the checks pass without a new one being written.
  std::filesystem::remove(path);
  // The renderer's demo scene: the game itself starts behind its opaque fade layer.
  const RunResult r = Kelvoshot("--demo --screenshot '" + path.string() + "' --size 360x640 --after-seconds 0.5");
  ASSERT_EQ(r.code, 0) << r.output;
  engine::Bitmap img;
  ASSERT_TRUE(engine::ReadPng(path.string(), img));
  EXPECT_EQ(img.width, 360);
  EXPECT_EQ(img.height, 640);
  EXPECT_GT(img.CountColours(), 100) << "a drawn scene, not a blank window";
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

TEST(Kelvoshot, ScriptStopsAtTheFirstFailedCheckNamingItsLine) {
  const auto dir = std::filesystem::temp_directory_path() / ("kelvoshot_script_test_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const auto path = dir / "check.txt";
  {
    FILE* f = std::fopen(path.string().c_str(), "w");
    ASSERT_TRUE(f);
    std::fputs("# comment\nwait 0.1\ntap Canvas/Play\ndrag 100 500 100 700 0.2\n"
               "print Canvas/Title\nexpect-text Canvas/Title Kelvoshot\nexpect-text Canvas/Title Other\n"
               "wait 5\n",
               f);
    std::fclose(f);
  }
  RunResult r = Kelvoshot("--demo --headless --script '" + path.string() + "'");
  EXPECT_EQ(r.code, 1) << r.output;
  EXPECT_NE(r.output.find("check.txt:7: expect-text: expected \"Other\", found \"Kelvoshot\""), std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("Canvas/Title: active"), std::string::npos);

  {
    FILE* f = std::fopen(path.string().c_str(), "w");
    std::fputs("wait 0.1\nfly away\n", f);
    std::fclose(f);
  }
  r = Kelvoshot("--demo --headless --script '" + path.string() + "'");
  // A script that cannot be understood exits with 2, apart from the 1 of a failed check.
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.output.find("check.txt:2: unknown command 'fly'"), std::string::npos) << r.output;
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

TEST(Kelvoshot, ScriptPlaysLevelOneToTheCupWithDragsAndHolds) {
  const auto data = std::filesystem::temp_directory_path() / "kelvoshot_script_level1";
  // The folder has a fixed name, so progress saved by an earlier run is removed before the game
  // starts.
  std::filesystem::remove_all(data);
  const std::string script = std::string(KELVO_SOURCE_DIR) + "/content/scripts/level1_to_cup.txt";
  // The script's drags are aimed for the example course, played as level 1.
  const RunResult r = Kelvoshot("--headless --level 1 --course '" + std::string(KELVO_SOURCE_DIR) +
                                "/content/courses/example.json' --data-dir '" + data.string() + "' --content-dir '" +
                                std::string(KELVO_SOURCE_DIR) + "/content' --script '" + script + "'");
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("script done"), std::string::npos) << r.output;
  std::filesystem::remove_all(data);
}
