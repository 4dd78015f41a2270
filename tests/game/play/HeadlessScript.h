#pragma once
// Plays a script file through the game program without a window, on a fresh data folder, and
// expects it to run to its end. The script's screenshot lines need a window and are left out.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace kelvo::test {

// `scriptFile` is relative to the source tree; `args` are the test's own fixed arguments
// (never outside input), `tag` names the scratch folder. With `fixture`, the data folder is
// first made by `kelvo-data fixture` with those arguments (the test must depend on kelvo-data).
// `checkData`, when given, looks at the data folder the run left behind before it is removed.
inline void PlayScriptHeadless(const std::string& scriptFile, const std::string& args, const std::string& tag,
                               const std::string& fixture = "",
                               const std::function<void(const std::filesystem::path&)>& checkData = {}) {
  const auto dir = std::filesystem::temp_directory_path() / ("kelvo_" + tag + "_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::ifstream in(std::string(KELVO_SOURCE_DIR) + "/" + scriptFile);
  ASSERT_TRUE(in) << scriptFile;
  const auto script = dir / "script.txt";
  {
    std::ofstream out(script);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("screenshot", 0) != 0) out << line << "\n";
  }
  if (!fixture.empty()) {
    const std::string make = "'" + std::string(KELVO_BINARY_DIR) + "/tools/kelvo-data/kelvo-data' fixture --data-dir '" +
                             (dir / "data").string() + "' --content-dir '" + std::string(KELVO_SOURCE_DIR) +
                             "/content' " + fixture + " 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
  }
  const std::string cmd = "'" + std::string(KELVO_BINARY_DIR) + "/app/kelvoshot' --headless " + args + " --data-dir '" +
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
  if (checkData && !::testing::Test::HasFailure()) checkData(dir / "data");
  std::filesystem::remove_all(dir);
}

}  // namespace kelvo::test
