/*
 * Builds a unique path from the tag, the process id and a process-wide counter, then clears and
 * creates it on construction and deletes it on destruction.
 */
#pragma once
// A fresh folder per test under the build tree, removed afterwards.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

namespace kelvo::test {

class TestFolder {
 public:
  explicit TestFolder(const std::string& tag = "data") {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::path(KELVO_BINARY_DIR) / "test-tmp" /
            (tag + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    // Process ids come round again, so remains of a run that never reached its destructor could
    // sit here.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TestFolder() {
    // The error_code overload keeps a failed delete from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace kelvo::test
