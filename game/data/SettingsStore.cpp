/*
 * Passes typed reads and writes on to a preference store it does not own, and opens that store for
 * a folder. OpenInFolder needs the key before the file; if either step fails, the reason is logged
 * and the caller gets a store in memory, so it has a store to work with in each case. The object
 * made from that store must not outlive it.
 */
#include "game/data/SettingsStore.h"

#include "engine/base/Log.h"
#include "engine/store/PreferenceStore.h"
#include "game/data/DataFolders.h"

namespace kelvo {

int32_t SettingsStore::ReadInt(const char* key, int32_t def) const { return store_ ? store_->GetInt(key, def) : def; }
float SettingsStore::ReadFloat(const char* key, float def) const { return store_ ? store_->GetFloat(key, def) : def; }
std::string SettingsStore::ReadString(const char* key, const std::string& def) const {
  return store_ ? store_->GetString(key, def) : def;
}
// Goes through ReadInt, so a stored 2 reads as false even when def is true; def counts only when
// no integer is found.
bool SettingsStore::ReadBool(const char* key, bool def) const { return ReadInt(key, def ? 1 : 0) == 1; }
void SettingsStore::WriteInt(const char* key, int32_t v) {
  if (store_) store_->SetInt(key, v);
}
void SettingsStore::WriteFloat(const char* key, float v) {
  if (store_) store_->SetFloat(key, v);
}
void SettingsStore::WriteString(const char* key, const std::string& v) {
  if (store_) store_->SetString(key, v);
}

std::string SettingsStore::PreferenceFilePath(const std::string& persistentFolder) {
  return DataFolders::Join(persistentFolder, "prefs.dat");
}

std::string SettingsStore::PreferenceKeyFilePath(const std::string& persistentFolder) {
  return DataFolders::Join(persistentFolder, "prefs.key");
}

std::unique_ptr<engine::PreferenceStore> SettingsStore::OpenInFolder(const std::string& persistentFolder,
                                                                     bool syncWrites) {
  const std::string file = PreferenceFilePath(persistentFolder);
  auto key = engine::PreferenceStore::LoadOrCreateKeyFile(PreferenceKeyFilePath(persistentFolder), syncWrites);
  if (key) {
    auto opened = engine::PreferenceStore::Open(file, *key, syncWrites);
    if (opened) return std::move(*opened);
    KLOG_ERROR("data", "cannot open the preference store {}: {}", file, opened.error());
  } else {
    KLOG_ERROR("data", "cannot read the preference key: {}", key.error());
  }
  // Reached after a failed key as well as a failed open. The files on disk are not replaced here.
  return engine::PreferenceStore::InMemory();
}

}  // namespace kelvo
