/*
 * Maps file names to paths in a cache folder, creating the folder whenever a path is asked for and
 * it is missing.
 */
#include "game/audio/CacheFileManager.h"

#include "engine/base/Log.h"
#include "engine/platform/Folders.h"

namespace kelvo {

CacheFileManager::CacheFileManager(std::string folderName) : folderName_(std::move(folderName)) {}

std::filesystem::path CacheFileManager::Folder() const {
  auto dir = engine::Folders::Get().temporaryCache / folderName_;
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) {
    std::filesystem::create_directories(dir, ec);
    // The path is returned even so; the failure then shows up when a file is opened or written.
    if (ec) KLOG_ERROR("audio", "cannot create the cache folder {}: {}", dir.string(), ec.message());
  }
  return dir;
}

std::filesystem::path CacheFileManager::PathOf(const std::string& fileName) const {
  // Directories in the name are dropped: "a/b.ogg" becomes "b.ogg" directly in the folder.
  return Folder() / std::filesystem::path(fileName).filename();
}

std::filesystem::path CacheFileManager::DownloadPathOf(const std::string& fileName) const {
  return PathOf(fileName).replace_extension("dat");
}

bool CacheFileManager::Exists(const std::string& fileName) const {
  std::error_code ec;
  return std::filesystem::is_regular_file(PathOf(fileName), ec);
}

}  // namespace kelvo
