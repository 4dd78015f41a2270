#pragma once
// SettingsStore: the player's settings and counters as typed keys in the encrypted preference
// store (one key each), and where that store lives in a persistent folder. Missing or wrongly
// typed keys read as the default; without a store reads give the default and writes do nothing.
// The data service keeps the values and says which key holds which (DataManagerSettings.cpp).
#include <cstdint>
#include <memory>
#include <string>

namespace engine {
class PreferenceStore;
}

namespace kelvo {

class SettingsStore {
 public:
  explicit SettingsStore(engine::PreferenceStore* store) : store_(store) {}

  int32_t ReadInt(const char* key, int32_t def) const;
  float ReadFloat(const char* key, float def) const;
  std::string ReadString(const char* key, const std::string& def) const;
  bool ReadBool(const char* key, bool def) const;  // stored as 0 and 1; only 1 reads true
  void WriteInt(const char* key, int32_t v);
  void WriteFloat(const char* key, float v);
  void WriteString(const char* key, const std::string& v);
  void WriteBool(const char* key, bool v) { WriteInt(key, v ? 1 : 0); }

  // The preference store's files in a persistent folder.
  static std::string PreferenceFilePath(const std::string& persistentFolder);
  static std::string PreferenceKeyFilePath(const std::string& persistentFolder);
  // Opens the store of a persistent folder (making its key when there is none); a store in
  // memory when it cannot, so the game still runs and settings last for this run only.
  static std::unique_ptr<engine::PreferenceStore> OpenInFolder(const std::string& persistentFolder,
                                                               bool syncWrites = true);

 private:
  engine::PreferenceStore* store_;
};

}  // namespace kelvo
