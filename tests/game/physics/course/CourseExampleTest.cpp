// The shipped example course plays: the simulator holes out on it in two shots.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

TEST(CourseExampleTest, TwoShotsHoleOutOnTheExampleCourse) {
  const std::string sim = KELVO_BINARY_DIR "/tools/kelvo-sim/kelvo-sim";
  if (!std::filesystem::exists(sim)) GTEST_SKIP() << "kelvo-sim is not built";
  // Up the tee lane to the corner, then along the second lane into the cup.
  const std::string cmd = sim + " --content-dir '" KELVO_SOURCE_DIR "/content' --course '" KELVO_SOURCE_DIR
                                "/content/courses/example.json' --thresholds 2,3,4,8 --shots 0:7.35,90:7"
                                " --max-seconds 40 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  EXPECT_NE(out.find("\"event\":\"cupin\",\"strokes\":2"), std::string::npos) << out;
  EXPECT_NE(out.find("\"stars\":3"), std::string::npos) << out;
}

}  // namespace
