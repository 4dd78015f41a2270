/*
 * Verifies how the default folders are derived from environment variables, with fallbacks, and how
 * the writable ones are created on disk. Each test works under its own temporary root and changes
 * variables through a helper that restores them. The shared folder settings outlive a test, so the
 * one that edits them puts the old value back.
 */
#include "engine/platform/Folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Sets environment variables for one test and restores them afterwards.
class ScopedEnv {
 public:
  void Set(const char* name, const char* value) {
    // Only the first change of a name saves its value. The content test sets the same variable
    // twice, and saving again would record the test's own path as the original.
    if (!saved_.count(name)) {
      const char* old = std::getenv(name);
      // An empty optional records that the variable did not exist, so the destructor unsets it
      // instead of leaving an empty string.
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    for (auto& [k, v] : saved_) {
      if (v) setenv(k.c_str(), v->c_str(), 1);
      else unsetenv(k.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

class FoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test name in the path keeps the tests of this fixture apart.
    root_ = fs::temp_directory_path() /
            ("kelvo-folders-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Leftovers of an earlier run with the same seed would otherwise be found here.
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
  // Restores the variables when the fixture is destroyed, which happens after TearDown.
  ScopedEnv env_;
};

TEST_F(FoldersTest, XdgVariablesDecideTheWritableFolders) {
  env_.Set("XDG_DATA_HOME", (root_ / "data").c_str());
  env_.Set("XDG_CACHE_HOME", (root_ / "cache").c_str());
  const Folders f = Folders::Defaults();
  EXPECT_EQ(f.persistentData, root_ / "data" / "kelvoshot");
  EXPECT_EQ(f.temporaryCache, root_ / "cache" / "kelvoshot");
}

TEST_F(FoldersTest, HomeFallbackWhenXdgIsUnsetOrRelative) {
  env_.Set("HOME", root_.c_str());
  env_.Set("XDG_DATA_HOME", nullptr);
  // A relative path is not accepted, so the cache falls back to the folder under HOME just as an
  // unset variable does.
  env_.Set("XDG_CACHE_HOME", "relative/cache");
  const Folders f = Folders::Defaults();
  EXPECT_EQ(f.persistentData, root_ / ".local" / "share" / "kelvoshot");
  EXPECT_EQ(f.temporaryCache, root_ / ".cache" / "kelvoshot");
}

TEST_F(FoldersTest, ContentFolderFromEnvironmentOrSourceTree) {
  env_.Set("KELVO_CONTENT_DIR", (root_ / "shipped").c_str());
  EXPECT_EQ(Folders::Defaults().content, root_ / "shipped");
  env_.Set("KELVO_CONTENT_DIR", nullptr);
  const fs::path content = Folders::Defaults().content;
  EXPECT_FALSE(content.empty());
  // equivalent() compares what the paths refer to on disk, not their spelling, so it needs the
  // folder to exist.
  if (fs::is_directory(fs::path(KELVO_SOURCE_DIR) / "content")) {
    EXPECT_TRUE(fs::equivalent(content, fs::path(KELVO_SOURCE_DIR) / "content"));
  }
}

TEST_F(FoldersTest, EnsureCreatedMakesTheWritableFolders) {
  Folders f;
  f.persistentData = root_ / "a" / "b" / "data";
  f.temporaryCache = root_ / "c" / "cache";
  EXPECT_TRUE(f.EnsureCreated());
  EXPECT_TRUE(fs::is_directory(f.persistentData));
  EXPECT_TRUE(fs::is_directory(f.temporaryCache));
  EXPECT_TRUE(f.EnsureCreated());  // existing folders are fine

  // The temporary stream closes at the end of the statement, leaving a regular file where a folder
  // is wanted.
  std::ofstream(root_ / "file") << "x";
  Folders bad = f;
  bad.persistentData = root_ / "file";
  EXPECT_FALSE(bad.EnsureCreated());
  bad.persistentData.clear();
  EXPECT_FALSE(bad.EnsureCreated());
}

TEST_F(FoldersTest, GetIsProcessWideAndEditable) {
  Folders& f = Folders::Get();
  const fs::path before = f.persistentData;
  f.persistentData = root_ / "flag-dir";
  EXPECT_EQ(Folders::Get().persistentData, root_ / "flag-dir");
  f.persistentData = before;
}

}  // namespace
}  // namespace engine
