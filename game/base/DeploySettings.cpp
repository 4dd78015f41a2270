/*
 * Gathers the deploy values from a JSON file, environment variables and overrides, checks their
 * form and keeps one process-wide copy. Load() runs the sources in that order, each writing over
 * the one before. Text keys share one key-to-field lookup, while the list key has its own branch
 * wherever values are read or written. Current() and SetCurrent() share the copy under one mutex.
 */
#include "game/base/DeploySettings.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/platform/Folders.h"

namespace kelvo {

namespace {

using json = nlohmann::json;

// Finds the field behind a text key, for reading as well as writing. Null means an unknown key or
// the list key, which callers handle themselves. A new text key needs a line here and an entry in
// Keys(), or ApplyEnvironment() will not look for it.
std::string* TextField(DeploySettings& s, std::string_view key) {
  if (key == "courseDataPassword") return &s.courseDataPassword;
  if (key == "hashHead") return &s.hashHead;
  if (key == "hashTail") return &s.hashTail;
  if (key == "appServerURL") return &s.appServerURL;
  if (key == "configURLBase") return &s.configURLBase;
  if (key == "soundServerURL") return &s.soundServerURL;
  if (key == "storePageURL") return &s.storePageURL;
  if (key == "hintPageURL") return &s.hintPageURL;
  return nullptr;
}

// Empty pieces are dropped and nothing is trimmed: "a,, b" gives "a" and " b". An empty text gives
// an empty list.
std::vector<std::string> SplitList(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t comma = text.find(',', start);
    const std::size_t end = comma == std::string_view::npos ? text.size() : comma;
    if (end > start) out.emplace_back(text.substr(start, end - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out;
}

bool IsLowerAlnum(const std::string& s) {
  // Read as unsigned char because the character tests are undefined for negative values. An empty
  // text passes, so callers check the length as well.
  for (unsigned char c : s) {
    if (!(std::islower(c) || std::isdigit(c))) return false;
  }
  return true;
}

bool EndsWith(const std::string& s, std::string_view tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Made on first call, so the lock and the slot also work when another static object's constructor
// asks for the settings.
std::mutex& CurrentMutex() {
  static std::mutex m;
  return m;
}
std::unique_ptr<DeploySettings>& CurrentSlot() {
  static std::unique_ptr<DeploySettings> current;
  return current;
}

}  // namespace

const std::vector<std::string_view>& DeploySettings::Keys() {
  static const std::vector<std::string_view> keys = {
      "courseDataPassword", "hashHead",     "hashTail",    "appServerURL",  "configURLBase",
      "soundServerURL",     "storePageURL", "hintPageURL", "policyPageURLs"};
  return keys;
}

std::string DeploySettings::EnvName(std::string_view key) {
  // Upper snake case, with "URL" kept as one word.
  std::string out = "KELVO_";
  // For "policyPageURLs" the loop copies POLICY, puts "_" before the P of PAGE, and at index 10
  // finds "URL". It adds "_URL", moves i to the L, sees the "s" after it and adds "S", giving
  // KELVO_POLICY_PAGE_URLS. For "configURLBase" the B after the L gets its own "_", giving
  // KELVO_CONFIG_URL_BASE.
  for (std::size_t i = 0; i < key.size(); ++i) {
    const unsigned char c = key[i];
    if (key.substr(i).starts_with("URL")) {
      if (i > 0) out.push_back('_');
      out += "URL";
      i += 2;
      if (i + 1 < key.size() && key[i + 1] == 's') {
        out.push_back('S');
        ++i;
      }
      continue;
    }
    if (i > 0 && std::isupper(c)) out.push_back('_');
    out.push_back(static_cast<char>(std::toupper(c)));
  }
  return out;
}

// Replaces the value whole, the list included, and accepts an empty one. The form is not checked
// here; that is left to Validate().
bool DeploySettings::Set(std::string_view key, std::string_view value, std::string* error) {
  if (std::string* field = TextField(*this, key)) {
    *field = std::string(value);
    return true;
  }
  if (key == "policyPageURLs") {
    policyPageURLs = SplitList(value);
    return true;
  }
  if (error) *error = "unknown deploy setting \"" + std::string(key) + "\"";
  return false;
}

std::optional<std::string> DeploySettings::Get(std::string_view key) const {
  // The cast only lets this const method share the lookup; nothing is written through the pointer.
  if (const std::string* field = TextField(const_cast<DeploySettings&>(*this), key)) return *field;
  if (key == "policyPageURLs") {
    // Joined with commas, the form that Set() takes apart again.
    std::string joined;
    for (std::size_t i = 0; i < policyPageURLs.size(); ++i) {
      if (i) joined += ",";
      joined += policyPageURLs[i];
    }
    return joined;
  }
  return std::nullopt;
}

bool DeploySettings::LoadJson(std::string_view text, std::string* error) {
  // With exceptions off, broken text gives a discarded value, which is not an object and so takes
  // the same error path as a list or a number.
  const json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object()) {
    if (error) *error = "deploy settings: not a JSON object";
    return false;
  }
  // Changes go into a copy that replaces this object only after the last key. A bad key or type
  // halfway through therefore leaves the settings as they were.
  DeploySettings next = *this;
  for (const auto& [key, value] : doc.items()) {
    if (key == "policyPageURLs") {
      if (!value.is_array()) {
        if (error) *error = "deploy settings: policyPageURLs must be a list of texts";
        return false;
      }
      next.policyPageURLs.clear();
      for (const auto& v : value) {
        if (!v.is_string()) {
          if (error) *error = "deploy settings: policyPageURLs must be a list of texts";
          return false;
        }
        next.policyPageURLs.push_back(v.get<std::string>());
      }
      continue;
    }
    std::string* field = TextField(next, key);
    if (!field) {
      if (error) *error = "deploy settings: unknown key \"" + key + "\"";
      return false;
    }
    if (!value.is_string()) {
      if (error) *error = "deploy settings: \"" + key + "\" must be a text";
      return false;
    }
    *field = value.get<std::string>();
  }
  *this = std::move(next);
  return true;
}

bool DeploySettings::LoadFile(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read deploy settings " + path;
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  std::string err;
  if (!LoadJson(ss.str(), &err)) {
    if (error) *error = path + ": " + err;
    return false;
  }
  return true;
}

void DeploySettings::ApplyEnvironment(const std::function<const char*(const char*)>& getenv) {
  auto read = [&](const std::string& name) -> const char* {
    return getenv ? getenv(name.c_str()) : std::getenv(name.c_str());
  };
  for (std::string_view key : Keys()) {
    const char* value = read(EnvName(key));
    // The snake case name wins when both are set. A variable that exists but is empty still
    // counts, and clears the value.
    if (!value) value = read("KELVO_" + std::string(key));
    if (value) Set(key, value, nullptr);
  }
}

bool DeploySettings::ApplyOverride(std::string_view keyEqualsValue, std::string* error) {
  // Only the first "=" splits, so the value may hold more of them: "hintPageURL=x?a=1" sets
  // "x?a=1". "hintPageURL=" sets an empty text, while "=x" is refused for having no key.
  const std::size_t eq = keyEqualsValue.find('=');
  if (eq == std::string_view::npos || eq == 0) {
    if (error) *error = "deploy override must read key=value: \"" + std::string(keyEqualsValue) + "\"";
    return false;
  }
  return Set(keyEqualsValue.substr(0, eq), keyEqualsValue.substr(eq + 1), error);
}

// Collects the problems instead of stopping at the first, so one run reports them together. An
// empty result means that none of these checks failed.
std::vector<std::string> DeploySettings::Validate() const {
  std::vector<std::string> problems;
  if (hashHead.size() != 4 || !IsLowerAlnum(hashHead)) {
    problems.push_back("hashHead must be 4 lower-case letters or digits");
  }
  if (hashTail.size() != 8 || !IsLowerAlnum(hashTail)) {
    problems.push_back("hashTail must be 8 lower-case letters or digits");
  }
  bool printable = courseDataPassword.size() == 18;
  for (unsigned char c : courseDataPassword) printable = printable && c >= 0x20 && c < 0x7f;
  if (!printable) problems.push_back("courseDataPassword must be 18 printable ASCII characters");
  if (!EndsWith(appServerURL, "/")) problems.push_back("appServerURL must end with \"/\"");
  if (!EndsWith(configURLBase, "/")) problems.push_back("configURLBase must end with \"/\"");
  // Unlike the two addresses above, this one may be left empty.
  if (!soundServerURL.empty() && !EndsWith(soundServerURL, "/")) {
    problems.push_back("soundServerURL must end with \"/\"");
  }
  return problems;
}

// Gives nothing when the file cannot be loaded or an override is refused, with the reason in
// `error`. The values' form is not judged here; a caller that cares runs Validate() on the result.
std::optional<DeploySettings> DeploySettings::Load(const std::string& file,
                                                   const std::vector<std::string>& overrides,
                                                   std::string* error) {
  DeploySettings s;
  const std::string path = file.empty() ? DefaultPath() : file;
  if (!s.LoadFile(path, error)) return std::nullopt;
  s.ApplyEnvironment();
  for (const auto& o : overrides) {
    if (!s.ApplyOverride(o, error)) return std::nullopt;
  }
  return s;
}

std::string DeploySettings::PathInContent(const std::string& contentDir) {
  return (std::filesystem::path(contentDir) / "settings" / "deploy.json").string();
}

std::string DeploySettings::DefaultPath() {
  // A variable that is set but empty counts as not set, here and in the next line.
  if (const char* p = std::getenv("KELVO_SETTINGS"); p && *p) return p;
  if (const char* c = std::getenv("KELVO_CONTENT_DIR"); c && *c) return PathInContent(c);
  std::error_code ec;
  auto dir = std::filesystem::current_path(ec);
  // Tries the working folder and up to seven folders above it. The walk ends early at the root,
  // where the parent is the folder itself, and on a file system error, which `ec` reports without
  // throwing.
  for (int up = 0; !ec && up < 8; ++up) {
    const auto candidate = dir / "content" / "settings" / "deploy.json";
    if (std::filesystem::exists(candidate, ec)) return candidate.string();
    if (!dir.has_parent_path() || dir.parent_path() == dir) break;
    dir = dir.parent_path();
  }
  // Not below the working folder: the content folder the programs use (beside the installed
  // executable, or the source tree's for a build).
  return PathInContent(engine::Folders::Get().content.string());
}

const DeploySettings& DeploySettings::Current() {
  // Held during the whole load, so threads that arrive together load the file once. The mutex is
  // not recursive: nothing called from here may ask for Current() again.
  std::lock_guard lock(CurrentMutex());
  auto& slot = CurrentSlot();
  if (!slot) {
    std::string error;
    auto loaded = Load({}, {}, &error);
    if (!loaded) {
      KLOG_ERROR("core", "{}", error);
      // A missing or broken file does not stop the program. It goes on with empty fields plus
      // whatever the environment supplies, and the checks below log what is still wrong.
      loaded = DeploySettings{};
      loaded->ApplyEnvironment();
    }
    for (const auto& p : loaded->Validate()) KLOG_WARN("core", "deploy settings: {}", p);
    slot = std::make_unique<DeploySettings>(std::move(*loaded));
  }
  return *slot;
}

void DeploySettings::SetCurrent(DeploySettings settings) {
  std::lock_guard lock(CurrentMutex());
  // The old object is destroyed here, which is what ends the life of references handed out
  // earlier.
  CurrentSlot() = std::make_unique<DeploySettings>(std::move(settings));
}

}  // namespace kelvo
