#pragma once
// PreferenceStore: the encrypted key-value store of settings and counters.
//
// Values are typed (int, float, string) and keep their type: reading a key as another type
// gives the default. The whole store lives in one file, enciphered with AES-256-GCM under a
// 32-byte key the caller supplies. Every save writes a temporary file in the same folder,
// syncs it and renames it over the old one, so the file on disk is always a whole store —
// the old one or the new one — whatever moment a crash strikes.
//
// A store file that cannot be read back (damaged, truncated, or enciphered with another key)
// is never destroyed: Open moves it aside as "<file>.corrupt-<UTC time>", logs where, and
// starts empty.
//
// Main thread only; not safe to share between threads or processes.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/base/Result.h"

namespace engine {

class PreferenceStore {
 public:
  using Key = std::array<uint8_t, 32>;
  enum class ValueType : uint8_t { Int = 1, Float = 2, String = 3 };

  // Opens the store file, creating an empty store when it is missing (and its folder too).
  // Fails only when the file or folder cannot be read, written or moved aside.
  // `syncWrites`: see SetSyncWrites.
  static Result<std::unique_ptr<PreferenceStore>> Open(std::filesystem::path file, Key key, bool syncWrites = true);

  // Loads the 32-byte key from `keyFile`, creating the file with 32 random bytes (mode 0600)
  // when it is missing. A key file of another size is an error and is left untouched.
  // `syncWrites`: a new key file is synced to the disk (see SetSyncWrites).
  static Result<Key> LoadOrCreateKeyFile(const std::filesystem::path& keyFile, bool syncWrites = true);

  // Whether `file` is a whole store that `key` opens, without touching it (no folder, no
  // moving aside). The error says what is wrong.
  static Result<void> CheckFile(const std::filesystem::path& file, const Key& key);

  // A store without a file, for tests and for running without writable storage.
  static std::unique_ptr<PreferenceStore> InMemory();

  // Saves pending changes (when auto-save was off or a save failed).
  ~PreferenceStore();
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  bool HasKey(std::string_view k) const;
  int GetInt(std::string_view k, int def = 0) const;
  float GetFloat(std::string_view k, float def = 0) const;
  std::string GetString(std::string_view k, std::string_view def = "") const;
  // The stored type of a key, or false when the key is missing.
  bool TypeOf(std::string_view k, ValueType* type) const;
  std::vector<std::string> Keys() const;  // sorted
  size_t size() const { return values_.size(); }

  // With auto-save on (the default) each of these writes the store at once; a failed write
  // is logged and retried by the next change or Save().
  void SetInt(std::string_view k, int v);
  void SetFloat(std::string_view k, float v);
  void SetString(std::string_view k, std::string_view v);
  void DeleteKey(std::string_view k);
  void DeleteAll();

  // Writes the store now (atomically). Always succeeds for an in-memory store.
  Result<void> Save();
  void SetAutoSave(bool on);
  // On (the default), every save is synced to the disk before the call returns. Off, a save
  // still replaces the file whole (write aside, rename), but leaves the flushing to the
  // system: a crash of the machine, not of the program, may lose the last saves. For tools
  // that play holes by the thousand on throwaway data.
  void SetSyncWrites(bool on) { syncWrites_ = on; }
  bool autoSave() const { return autoSave_; }
  // Unsaved changes exist.
  bool dirty() const { return dirty_; }

  // A second file that every successful save writes too (the same sealed bytes, written the
  // same atomic way), so the settings survive the loss of either file. A failed mirror write
  // is logged and does not fail the save. "" turns it off.
  void SetMirrorFile(std::filesystem::path mirror) { mirror_ = std::move(mirror); }
  const std::filesystem::path& mirrorFile() const { return mirror_; }

  // The store file ("" for an in-memory store) and the temporary file a save writes first.
  const std::filesystem::path& path() const { return file_; }
  std::filesystem::path TempPath() const;

 private:
  using Value = std::variant<int32_t, float, std::string>;

  PreferenceStore() = default;
  void Changed();
  std::vector<uint8_t> Serialize() const;
  static Result<std::map<std::string, Value, std::less<>>> Parse(std::span<const uint8_t> plain);
  Result<std::vector<uint8_t>> Seal(std::span<const uint8_t> plain) const;
  Result<std::vector<uint8_t>> Unseal(std::span<const uint8_t> file) const;

  std::filesystem::path file_;
  std::filesystem::path mirror_;
  Key key_{};
  bool inMemory_ = false;
  bool autoSave_ = true;
  bool syncWrites_ = true;
  bool dirty_ = false;
  std::map<std::string, Value, std::less<>> values_;
};

}  // namespace engine
