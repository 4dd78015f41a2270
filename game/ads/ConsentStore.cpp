/*
 * Wraps a preference store, owned or borrowed, for reading and writing consent values. Reads first
 * ask for the stored type, so a missing key gives the default quietly and a mistyped one gives it
 * with a logged error. Opening from a folder needs the key first and then the store opened with
 * it; failure at either stage ends in a store in memory, where consent lasts only for this run.
 */
#include "game/ads/ConsentStore.h"

#include <filesystem>

#include "engine/base/Log.h"
#include "engine/platform/Clock.h"
#include "engine/store/PreferenceStore.h"

namespace kelvo {

ConsentStore::ConsentStore(engine::PreferenceStore* store) : store_(store) {}
// The header declares owned_ before store_, so owned_ is filled first and store_ can point at what
// it holds. Swapping the two fields would break this.
ConsentStore::ConsentStore(std::unique_ptr<engine::PreferenceStore> store)
    : owned_(std::move(store)), store_(owned_.get()) {}
ConsentStore::~ConsentStore() = default;

std::unique_ptr<ConsentStore> ConsentStore::InMemory() {
  return std::make_unique<ConsentStore>(engine::PreferenceStore::InMemory());
}

std::unique_ptr<ConsentStore> ConsentStore::OpenInFolder(const std::string& folder) {
  namespace fs = std::filesystem;
  const fs::path keyFile = fs::path(folder) / "consent.key";
  auto key = engine::PreferenceStore::LoadOrCreateKeyFile(keyFile);
  if (!key) {
    // A damaged key file would keep the consent in memory at every start, so the player would
    // be asked again each time: it goes aside and a new key starts a new store that is saved.
    std::error_code ec;
    // The time in the name, as in "consent.key.corrupt-1700000000", keeps key files set aside at
    // different times apart.
    const fs::path aside = keyFile.string() + ".corrupt-" + std::to_string(engine::Clock::UnixSeconds());
    fs::rename(keyFile, aside, ec);
    // The rename reports through ec instead of throwing. If it failed, key still holds the first
    // error and the next check falls back to memory.
    if (!ec) {
      KLOG_ERROR("consent", "consent key file unusable ({}); kept it as {} and made a new one", key.error(),
                 aside.string());
      key = engine::PreferenceStore::LoadOrCreateKeyFile(keyFile);
    }
  }
  if (!key) {
    KLOG_ERROR("consent", "consent key file unusable ({}); consent kept in memory", key.error());
    return InMemory();
  }
  auto store = engine::PreferenceStore::Open(fs::path(folder) / "consent.prefs", *key);
  if (!store) {
    KLOG_ERROR("consent", "consent store unusable ({}); consent kept in memory", store.error());
    return InMemory();
  }
  return std::make_unique<ConsentStore>(std::move(*store));
}

int ConsentStore::GetInt(std::string_view key, int def) const {
  engine::PreferenceStore::ValueType t;
  if (!store_->TypeOf(key, &t)) return def;
  if (t != engine::PreferenceStore::ValueType::Int) {
    KLOG_ERROR("consent", "consent key {} is not an integer; read as {}", key, def);
    return def;
  }
  return store_->GetInt(key, def);
}

std::string ConsentStore::GetString(std::string_view key, std::string_view def) const {
  engine::PreferenceStore::ValueType t;
  if (!store_->TypeOf(key, &t)) return std::string(def);
  if (t != engine::PreferenceStore::ValueType::String) {
    KLOG_ERROR("consent", "consent key {} is not a text; read as \"{}\"", key, def);
    return std::string(def);
  }
  return store_->GetString(key, def);
}

bool ConsentStore::Has(std::string_view key) const { return store_->HasKey(key); }
void ConsentStore::SetInt(std::string_view key, int v) { store_->SetInt(key, v); }
void ConsentStore::SetString(std::string_view key, std::string_view v) { store_->SetString(key, v); }
void ConsentStore::Delete(std::string_view key) { store_->DeleteKey(key); }

void ConsentStore::ClearTcf() {
  // rfind with position 0 tests only the start of the key: "IABTCF_TCString" matches,
  // "my_IABTCF_x" does not.
  for (const std::string& k : store_->Keys())
    if (k.rfind(tcf::kPrefix, 0) == 0) store_->DeleteKey(k);
}

}  // namespace kelvo
