/*
 * Tests which addresses may be opened and how an accepted one reaches the desktop's launcher. The
 * check runs first, then the address goes either to a hook, when one is set, or to xdg-open found
 * through PATH. The hook and PATH belong to the whole process, so each test restores what it
 * changed.
 */
#include "engine/platform/OpenUrl.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace engine {
namespace {

TEST(OpenUrl, OnlyWebAddressesAreAccepted) {
  struct Case {
    std::string url;
    bool ok;
  } cases[] = {
      {"https://example.com/", true},
      {"http://127.0.0.1:8080/kelvo/api/", true},
      {"HTTPS://Example.com/page?q=1#top", true},
      {"https://user@example.com", true},
      {"https://example.com?x=%20y", true},
      {"https://", false},
      {"https:///path", false},
      {"https://@/", false},
      {"https://:80/", false},
      {"http:/example.com", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.com", false},
      {"mailto:a@b.c", false},
      {"market://details?id=x", false},
      {"--help", false},
      {"", false},
      {" https://example.com", false},
      {"https://example.com/a b", false},
      {"https://example.com/\n--x", false},
      {std::string("https://example.com/\0x", 22), false},
      {"https://example.com/" + std::string(9000, 'a'), false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsOpenableUrl(c.url), c.ok) << c.url;
}

TEST(OpenUrl, HookReceivesOnlyAcceptedAddresses) {
  std::vector<std::string> opened;
  SetOpenUrlHook([&](const std::string& u) {
    opened.push_back(u);
    return true;
  });
  EXPECT_TRUE(OpenUrl("https://example.com/store"));
  EXPECT_FALSE(OpenUrl("file:///etc/passwd"));
  EXPECT_FALSE(OpenUrl("https://example.com/$(reboot) x"));
  // This hook replaces the recording one, so its address never enters the list, and its false
  // result becomes OpenUrl's.
  SetOpenUrlHook([](const std::string&) { return false; });
  EXPECT_FALSE(OpenUrl("https://example.com/fails"));
  // The first hook captured a local by reference; an empty hook ensures that nothing with such a
  // reference stays behind.
  SetOpenUrlHook({});
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/store"});
}

// The real launcher: a stand-in xdg-open on PATH records the argument it was given. Shell
// characters in the address must arrive as one literal argument.
TEST(OpenUrl, LauncherPassesTheAddressAsOneArgument) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("kelvo-openurl-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path out = dir / "args.txt";
  {
    // The inner scope closes the script before it is run, since Linux refuses to execute a file
    // still open for writing.
    std::ofstream script(dir / "xdg-open");
    // Prints the argument count and then each argument, all followed by a bar. Writing to a
    // temporary name and renaming it means that args.txt is complete as soon as it appears.
    script << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" << out.string() << ".tmp'\n"
           << "mv '" << out.string() << ".tmp' '" << out.string() << "'\n";
  }
  fs::permissions(dir / "xdg-open", fs::perms::owner_all);
  const char* oldPath = std::getenv("PATH");
  const std::string saved = oldPath ? oldPath : "";
  setenv("PATH", (dir.string() + ":" + saved).c_str(), 1);

  const std::string url = "https://example.com/a;touch${IFS}pwned&b='c'|d`e`";
  const bool started = OpenUrl(url);
  // PATH is restored before the assertion, which would leave the test early on failure.
  setenv("PATH", saved.c_str(), 1);
  ASSERT_TRUE(started);
  // The launcher may still be running when OpenUrl returns, so this waits up to 200 x 50 ms, or
  // ten seconds.
  for (int i = 0; i < 200 && !fs::exists(out); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::ifstream in(out);
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), "1|" + url + "|");
  // This file would appear if a shell had interpreted the address and run the touch command in it.
  EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
  fs::remove_all(dir);
}

TEST(OpenUrl, MissingLauncherIsReportedAsFailure) {
  const char* oldPath = std::getenv("PATH");
  const std::string saved = oldPath ? oldPath : "";
  setenv("PATH", "/nonexistent-kelvo-dir", 1);
  EXPECT_FALSE(OpenUrl("https://example.com/"));
  setenv("PATH", saved.c_str(), 1);
}

}  // namespace
}  // namespace engine
