// Deploy settings: the shipped file, precedence of file < environment < flags, bad input.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "engine/platform/Folders.h"
#include "game/base/DeploySettings.h"

using kelvo::DeploySettings;

namespace {

// Built from the source folder, so the result does not depend on where the test is started.
std::string ShippedFile() { return DeploySettings::PathInContent(KELVO_SOURCE_DIR "/content"); }

TEST(DeploySettings, ShippedFileIsCompleteAndValid) {
  DeploySettings s;
  std::string error;
  ASSERT_TRUE(s.LoadFile(ShippedFile(), &error)) << error;
  EXPECT_TRUE(s.Validate().empty());
  // Walks the key list itself, so a key added there without a value in the shipped file fails
  // here. A missing value and an empty one are treated alike.
  for (auto key : DeploySettings::Keys()) {
    EXPECT_FALSE(s.Get(key).value_or("").empty()) << key;
  }
  EXPECT_TRUE(s.appServerURL.ends_with("/kelvo/api/"));
  EXPECT_TRUE(s.configURLBase.ends_with("/ap/adorder/"));
}

// A run of capitals stays one word: appServerURL becomes APP_SERVER_URL, and the small s in
// policyPageURLs does not start a new word.
TEST(DeploySettings, EnvironmentNames) {
  EXPECT_EQ(DeploySettings::EnvName("appServerURL"), "KELVO_APP_SERVER_URL");
  EXPECT_EQ(DeploySettings::EnvName("configURLBase"), "KELVO_CONFIG_URL_BASE");
  EXPECT_EQ(DeploySettings::EnvName("hashHead"), "KELVO_HASH_HEAD");
  EXPECT_EQ(DeploySettings::EnvName("policyPageURLs"), "KELVO_POLICY_PAGE_URLS");
}

TEST(DeploySettings, FileThenEnvironmentThenFlags) {
  DeploySettings s;
  ASSERT_TRUE(s.LoadJson(R"({"hashHead":"aaaa","hashTail":"bbbbbbbb","appServerURL":"http://a/kelvo/api/"})", nullptr));
  // Both spellings of a variable are accepted, the upper-case form and the prefix with the plain
  // key. The list value is split at its comma.
  std::map<std::string, std::string> env = {{"KELVO_HASH_HEAD", "cccc"},
                                            {"KELVO_appServerURL", "http://env/kelvo/api/"},
                                            {"KELVO_POLICY_PAGE_URLS", "http://p/ja,http://p/en"}};
  // The lookup is passed in, so the process environment plays no part; null means the variable is
  // not set.
  s.ApplyEnvironment([&](const char* name) -> const char* {
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  });
  EXPECT_EQ(s.hashHead, "cccc");
  EXPECT_EQ(s.hashTail, "bbbbbbbb");
  EXPECT_EQ(s.appServerURL, "http://env/kelvo/api/");
  EXPECT_EQ(s.policyPageURLs, (std::vector<std::string>{"http://p/ja", "http://p/en"}));
  std::string error;
  ASSERT_TRUE(s.ApplyOverride("appServerURL=http://flag/kelvo/api/?x=1", &error)) << error;
  EXPECT_EQ(s.appServerURL, "http://flag/kelvo/api/?x=1");  // only the first "=" splits
}

TEST(DeploySettings, BadInputIsRefusedAndChangesNothing) {
  DeploySettings s;
  s.hashHead = "keep";
  // In order: not an object, a number for a text, a misspelt key after a valid one, a text for a
  // list, and no JSON at all. The third shows that loading is all or nothing, since its valid
  // hashHead must not be kept.
  const char* bad[] = {"[1,2]", "{\"hashHead\": 5}", "{\"hashHead\":\"x\",\"hashHaed\":\"y\"}",
                       "{\"policyPageURLs\":\"one\"}", "{not json"};
  for (const char* text : bad) {
    std::string error;
    EXPECT_FALSE(s.LoadJson(text, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
    EXPECT_EQ(s.hashHead, "keep") << text;
  }
  std::string error;
  EXPECT_FALSE(s.ApplyOverride("noequals", &error));
  EXPECT_FALSE(s.ApplyOverride("unknownKey=1", &error));
  EXPECT_FALSE(s.LoadFile("/nonexistent/deploy.json", &error));
}

// Starts from the shipped values, which pass, so the four problems come from the four edits; the
// URL, for one, lacks its final slash.
TEST(DeploySettings, ValidateNamesEachProblem) {
  DeploySettings s;
  s.LoadFile(ShippedFile(), nullptr);
  s.hashHead = "ABCD";
  s.hashTail = "short";
  s.appServerURL = "http://x/kelvo/api";
  s.courseDataPassword = "pw";
  EXPECT_EQ(s.Validate().size(), 4u);
}

}  // namespace

// A program started outside the source tree (no content folder below the working folder) still
// finds the settings of the content folder it uses, rather than a path that does not exist.
TEST(DeploySettings, OutsideTheTreeTheProgramsContentFolderIsUsed) {
  // These variables could decide the path themselves, so they are unset for the test. Their values
  // are copied to strings first, because unsetenv can invalidate what getenv returned.
  const char* keep[] = {"KELVO_SETTINGS", "KELVO_CONTENT_DIR"};
  std::map<std::string, std::string> saved;
  for (const char* k : keep) {
    if (const char* v = std::getenv(k)) saved[k] = v;
    unsetenv(k);
  }
  const auto cwd = std::filesystem::current_path();
  // The process id keeps parallel runs out of each other's folder.
  const auto elsewhere = std::filesystem::temp_directory_path() / ("kelvo_deploy_cwd_" + std::to_string(getpid()));
  std::filesystem::create_directories(elsewhere);
  std::filesystem::current_path(elsewhere);
  const auto oldContent = engine::Folders::Get().content;
  engine::Folders::Get().content = KELVO_SOURCE_DIR "/content";
  const std::string found = DeploySettings::DefaultPath();
  // Shared state is restored before the comparison, and the working folder is left before it is
  // removed.
  engine::Folders::Get().content = oldContent;
  std::filesystem::current_path(cwd);
  std::filesystem::remove_all(elsewhere);
  for (const auto& [k, v] : saved) setenv(k.c_str(), v.c_str(), 1);
  EXPECT_EQ(found, ShippedFile());
}
