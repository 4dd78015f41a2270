/*
 * Keeps one process-wide DataFolders value behind a mutex, filled with the engine's defaults on
 * the first Get unless Set came before it, and offers two helpers for paths.
 */
#include "game/data/DataFolders.h"

#include <mutex>
#include <optional>

#include "engine/platform/Folders.h"

namespace kelvo {
namespace {

std::mutex& Mutex() {
  static std::mutex m;
  return m;
}
std::optional<DataFolders>& Current() {
  static std::optional<DataFolders> f;
  return f;
}

}  // namespace

DataFolders DataFolders::Defaults() {
  const engine::Folders& f = engine::Folders::Get();
  DataFolders d;
  d.persistent = f.persistentData.string();
  d.shipped = (f.content / "db").string();
  return d;
}

const DataFolders& DataFolders::Get() {
  std::lock_guard lock(Mutex());
  if (!Current()) Current() = Defaults();
  return *Current();
}

void DataFolders::Set(DataFolders folders) {
  std::lock_guard lock(Mutex());
  Current() = std::move(folders);
}

std::string DataFolders::Join(const std::string& folder, std::string_view name) {
  // An empty folder yields the bare name, and a folder that already ends in a slash gets no second
  // one: "a/" and "b" give "a/b".
  if (folder.empty()) return std::string(name);
  if (folder.back() == '/') return folder + std::string(name);
  return folder + "/" + std::string(name);
}

bool DataFolders::IsPackageLocation(const std::string& path) {
  return path.find("://") != std::string::npos;
}

}  // namespace kelvo
