// The course files' manifest: the shipped files match it, and a file with a line lost, two
// lines swapped or a byte flipped is refused whole, with the file named in the log.
#include "game/physics/CourseManifest.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "game/physics/CourseData.h"

namespace kelvo {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(CourseManifest, ShippedFilesMatchTheirManifest) {
  const fs::path content = fs::path(KELVO_SOURCE_DIR) / "content";
  const std::string manifest = Read(content / kCourseManifestName);
  ASSERT_FALSE(manifest.empty());
  for (int k = 0; k < 10; ++k) {
    const std::string name = "course_" + std::to_string(k) + ".txt";
    const std::string text = Read(content / name);
    EXPECT_TRUE(CheckCourseFile(manifest, name, text))
        << name << " differs from content/course_manifest.json: course files are written by kelvo-levelgen, which writes the manifest with them";
    EXPECT_EQ(CountCourseFileLines(text), 100) << name;
  }
}

TEST(CourseManifest, DamagedFileIsRefusedWithItsName) {
  const fs::path dir = fs::temp_directory_path() / ("kelvo_manifest_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string good;
  for (int i = 0; i < 100; ++i) good += "line" + std::to_string(i) + "\n";
  auto write = [&](const std::string& text) { std::ofstream(dir / "course_0.txt", std::ios::binary) << text; };
  std::ofstream(dir / kCourseManifestName) << CourseManifestText({{"course_0.txt", good}});

  write(good);
  EXPECT_EQ(ReadCourseDataString(2, dir.string()), "line1");
  EXPECT_EQ(CountCourseFileLines("a\r\nb\rc"), 3);

  std::string deleted = good;
  deleted.erase(deleted.find("line0\n"), 6);
  std::string swapped = good;
  swapped.replace(swapped.find("line3\nline4\n"), 12, "line4\nline3\n");
  std::string flipped = good;
  flipped[flipped.size() / 2] ^= 0x01;
  const std::pair<const char*, std::string> cases[] = {
      {"a deleted line", deleted}, {"two lines swapped", swapped}, {"a flipped byte", flipped}};
  const std::string logFile = (dir / "log.txt").string();
  for (const auto& [what, text] : cases) {
    SCOPED_TRACE(what);
    write(text);
    engine::log::SetLogFile(logFile);
    // Level 2 would otherwise play the old level 3 (deleted line) or a garbled hole.
    EXPECT_EQ(ReadCourseDataString(2, dir.string()), "");
    EXPECT_EQ(ReadCourseDataString(100, dir.string()), "");
    engine::log::SetLogFile("");
    const std::string log = Read(logFile);
    EXPECT_NE(log.find("course file " + (dir / "course_0.txt").string() + " refused"), std::string::npos) << log;
    auto check = CheckCourseFile(Read(dir / kCourseManifestName), "course_0.txt", text);
    ASSERT_FALSE(check);
    EXPECT_NE(check.error().find("course_0.txt"), std::string::npos) << check.error();
  }
  // A file the manifest does not list is refused too; a folder without a manifest is read as it is.
  std::ofstream(dir / "course_1.txt") << good;
  EXPECT_EQ(ReadCourseDataString(101, dir.string()), "");
  fs::remove(dir / kCourseManifestName);
  EXPECT_EQ(ReadCourseDataString(101, dir.string()), "line0");
  fs::remove_all(dir);
}

// A level's line in a folder without a manifest, whatever the file's line ends: '\n', "\r\n"
// or a lone '\r', mixed or not, with or without a last line end.
TEST(CourseManifest, LevelLinesWithEveryLineEnd) {
  const fs::path dir = fs::temp_directory_path() / ("kelvo_line_ends_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"a\nbb\nccc\n", {"a", "bb", "ccc", ""}},
      {"a\nbb\nccc", {"a", "bb", "ccc", ""}},
      {"a\r\nbb\r\nccc\r\n", {"a", "bb", "ccc", ""}},
      {"a\rbb\rccc", {"a", "bb", "ccc", ""}},
      {"a\r\nbb\nccc\r", {"a", "bb", "ccc", ""}},
      {"a\n\nccc\n", {"a", "", "ccc", ""}},
      {"\n", {"", "", "", ""}},
  };
  for (const auto& [text, lines] : cases) {
    std::ofstream(dir / "course_0.txt", std::ios::binary | std::ios::trunc) << text;
    for (size_t i = 0; i < lines.size(); ++i)
      EXPECT_EQ(ReadCourseDataString(static_cast<int>(i) + 1, dir.string()), lines[i])
          << "line " << i << " of " << ::testing::PrintToString(text);
  }
  fs::remove_all(dir);
}

TEST(CourseManifest, KnownTemplatesAreTheShippedOnes) {
  std::set<std::string> shipped;
  for (const auto& e : fs::directory_iterator(fs::path(KELVO_SOURCE_DIR) / "content" / "CoursePrefabs"))
    if (e.path().extension() == ".json") shipped.insert(e.path().stem().string());
  std::set<std::string> known;
  for (std::string_view n : KnownCourseTemplates()) known.emplace(n);
  EXPECT_EQ(known, shipped);
  EXPECT_TRUE(IsKnownCourseTemplate("Roto3r"));
  EXPECT_FALSE(IsKnownCourseTemplate("CameraTarget"));  // a record name, mapped to the pivot
  EXPECT_FALSE(IsKnownCourseTemplate("../settings/deploy"));
}

}  // namespace
}  // namespace kelvo
