#pragma once
// The folder where downloaded files are kept between runs ("soundcache" inside the temporary
// cache folder for world music). Created when first needed.
#include <filesystem>
#include <string>

namespace kelvo {

class CacheFileManager {
 public:
  // `folderName` inside the temporary cache folder (engine::Folders).
  explicit CacheFileManager(std::string folderName);

  std::filesystem::path Folder() const;  // creates it when missing
  std::filesystem::path PathOf(const std::string& fileName) const;
  // The name a file is written under while it downloads: its extension becomes "dat".
  std::filesystem::path DownloadPathOf(const std::string& fileName) const;
  bool Exists(const std::string& fileName) const;

 private:
  std::string folderName_;
};

}  // namespace kelvo
