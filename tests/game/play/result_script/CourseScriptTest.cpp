// Plays course 1 from the title through the game program without a window: the course select
// dialog, the nine holes with their shipped proofs (each proven in course mode), the title after
// hole 9 and the course card with all the stars and strokes; `kelvo-data dump` then lists the
// nine course entries of the saved record.
#include "../HeadlessScript.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace {

std::string Output(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  pclose(p);
  return out;
}

TEST(CourseScript, CourseOneFromTheTitleThroughAllNineHoles) {
  kelvo::test::PlayScriptHeadless(
      "tests/game/play/course_script/course1_all_holes.txt", "", "course_script", "",
      [](const std::filesystem::path& data) {
        const std::string dump =
            Output("'" + std::string(KELVO_BINARY_DIR) + "/tools/kelvo-data/kelvo-data' dump --data-dir '" + data.string() + "'");
        const nlohmann::json j = nlohmann::json::parse(dump, nullptr, false);
        ASSERT_TRUE(j.is_object()) << dump;
        const nlohmann::json& stars = j["record"]["dicCourseOpenFlagStars"];
        const nlohmann::json& strokes = j["record"]["dicCourseStrokes"];
        // Every hole with three stars and its proof's strokes.
        for (int h = 1; h <= 9; ++h) {
          const std::string key = std::to_string(100 + h);
          std::ifstream in(std::string(KELVO_SOURCE_DIR) + "/content/proofs/course_" + key + ".json");
          const nlohmann::json proof = nlohmann::json::parse(in, nullptr, false);
          ASSERT_TRUE(proof.is_object()) << key;
          EXPECT_EQ(stars.value(key, -9), 3) << key << "\n" << dump;
          EXPECT_EQ(strokes.value(key, -9), proof["strokes"].get<int>()) << key << "\n" << dump;
        }
        EXPECT_EQ(strokes.size(), 9u) << dump;
      });
}

}  // namespace
