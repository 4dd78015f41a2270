// Plays the result-flow script through the game program without a window: level 1 cleared and
// read on the clear screen, next, a stroke taken back with a ticket on level 2 (the counter
// goes from 5 to 4), pause and resume. The screenshot lines need a window and are left out.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

TEST(ResultScript, LevelOneClearNextAndARedoWithATicketOnLevelTwo) {
  const auto dir = std::filesystem::temp_directory_path() / ("kelvo_result_script_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::ifstream in(std::string(KELVO_SOURCE_DIR) + "/tests/game/play/result/level1_clear_next_redo.txt");
  ASSERT_TRUE(in);
  const auto script = dir / "script.txt";
  {
    std::ofstream out(script);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("screenshot", 0) != 0) out << line << "\n";
  }
  // Fixed arguments of this test only.
  // The script's drags are aimed for the example course, played as level 1.
  const std::string cmd = "'" + std::string(KELVO_BINARY_DIR) + "/app/kelvoshot' --headless --level 1 --course '" +
                          std::string(KELVO_SOURCE_DIR) + "/content/courses/example.json' --data-dir '" +
                          (dir / "data").string() + "' --content-dir '" + std::string(KELVO_SOURCE_DIR) +
                          "/content' --script '" + script.string() + "' 2>&1";
  std::string output;
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) output.append(buf, n);
  const int status = pclose(p);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  EXPECT_NE(output.find("script done"), std::string::npos) << output;
  std::filesystem::remove_all(dir);
}

}  // namespace
