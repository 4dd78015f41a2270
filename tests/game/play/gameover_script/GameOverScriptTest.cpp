// Plays the game-over script through the game program without a window: level 1 to its
// stroke limit, retry from the game-over screen, quit from the pause screen to the title, all
// by touches on the buttons. The screenshot lines need a window and are left out.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

TEST(GameOverScript, RetryFromGameOverThenQuitFromPause) {
  const auto dir = std::filesystem::temp_directory_path() / ("kelvo_gameover_script_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::ifstream in(std::string(KELVO_SOURCE_DIR) + "/tests/game/play/gameover_script/level1_gameover_retry_quit.txt");
  ASSERT_TRUE(in);
  const auto script = dir / "script.txt";
  {
    std::ofstream out(script);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("screenshot", 0) != 0) out << line << "\n";
  }
  const std::string cmd = "'" + std::string(KELVO_BINARY_DIR) + "/app/kelvoshot' --headless --level 1 --data-dir '" +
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
