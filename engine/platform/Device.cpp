/*
 * Reports the system language, the device model and a description of the operating system.
 * Language settings go from environment variables through LanguageTagFromLocale to a short tag,
 * which SystemLanguageFromTag maps to the enum. A mutex-guarded test tag, when set, replaces the
 * environment step and is returned as given. Model and system text come from Linux files and
 * uname, pass through Printable, and end in a fallback when the sources give nothing.
 */
#include "engine/platform/Device.h"

#include <sys/utsname.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <mutex>

namespace engine {
namespace {

struct TestLanguage {
  std::mutex mutex;
  // No value means no override; an empty string still counts as one.
  std::optional<std::string> tag;
};

TestLanguage& TestLang() {
  static TestLanguage t;
  return t;
}

std::string Trim(std::string s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// Keeps printable ASCII only: these strings go into request parameters and logs.
std::string Printable(std::string s) {
  std::string out;
  for (char c : s) {
    // Bytes above 0x7e are dropped one by one, so a UTF-8 character outside ASCII disappears
    // completely.
    if (c >= 0x20 && c < 0x7f) out += c;
  }
  return Trim(out);
}

std::string ReadFirstLine(const char* path) {
  std::ifstream in(path);
  std::string line;
  // A file that cannot be opened leaves the line empty, which callers take as no answer.
  if (in) std::getline(in, line);
  return Printable(line);
}

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::string LanguageTagFromLocale(std::string_view locale) {
  // language[_territory][.codeset][@modifier]; a BCP 47 style "zh-Hant-TW" is read too.
  std::string_view s = locale;
  std::string_view modifier;
  // The modifier is cut off first because it follows the codeset; cutting at the dot first would
  // lose it.
  if (const size_t at = s.find('@'); at != std::string_view::npos) {
    modifier = s.substr(at + 1);
    s = s.substr(0, at);
  }
  if (const size_t dot = s.find('.'); dot != std::string_view::npos) s = s.substr(0, dot);
  if (s.empty() || s == "C" || s == "POSIX") return "en";

  size_t n = 0;
  while (n < s.size() && IsAlpha(s[n])) ++n;
  // Accepts two or three letters that end the string or stand before a separator. "english" has
  // seven, so it falls back to "en".
  if (n < 2 || n > 3 || (n < s.size() && s[n] != '_' && s[n] != '-')) return "en";
  const std::string language = Lower(s.substr(0, n));
  if (language != "zh") return language;

  // Chinese: keep what tells traditional from simplified script.
  std::string_view rest = n < s.size() ? s.substr(n + 1) : std::string_view();
  std::string region;
  // A script part wins over a region wherever it stands, so the loop keeps going after finding a
  // region: "zh-Hant-TW" gives "zh-Hant", while "zh_tw" gives "zh-TW".
  while (!rest.empty()) {
    const size_t sep = rest.find_first_of("_-");
    std::string_view part = rest.substr(0, sep);
    const std::string lower = Lower(part);
    if (lower == "hant") return "zh-Hant";
    if (lower == "hans") return "zh-Hans";
    if (part.size() == 2 && IsAlpha(part[0]) && IsAlpha(part[1]) && region.empty()) {
      region = {char(std::toupper(static_cast<unsigned char>(part[0]))),
                char(std::toupper(static_cast<unsigned char>(part[1])))};
    }
    if (sep == std::string_view::npos) break;
    rest = rest.substr(sep + 1);
  }
  // The modifier counts only when no script part was found, and it still outranks the region.
  const std::string mod = Lower(modifier);
  if (mod == "hant" || mod == "traditional") return "zh-Hant";
  if (mod == "hans" || mod == "simplified") return "zh-Hans";
  return region.empty() ? "zh" : "zh-" + region;
}

std::string LanguageTagFromEnvironment(const char* lcAll, const char* lcMessages,
                                       const char* lang) {
  for (const char* v : {lcAll, lcMessages, lang}) {
    // An empty variable counts as unset. The first one with text decides, so LC_ALL=C gives "en"
    // even when LANG names another language.
    if (v != nullptr && *v != '\0') return LanguageTagFromLocale(v);
  }
  return "en";
}

std::string SystemLanguageTag() {
  {
    TestLanguage& t = TestLang();
    std::lock_guard lock(t.mutex);
    if (t.tag) return *t.tag;
  }
  return LanguageTagFromEnvironment(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                                    std::getenv("LANG"));
}

void SetTestSystemLanguageTag(std::optional<std::string> tag) {
  TestLanguage& t = TestLang();
  std::lock_guard lock(t.mutex);
  t.tag = std::move(tag);
}

SystemLanguage SystemLanguageFromTag(std::string_view tag) {
  const size_t sep = tag.find_first_of("_-");
  const std::string language = Lower(tag.substr(0, sep));
  if (language == "en") return SystemLanguage::English;
  if (language == "ja") return SystemLanguage::Japanese;
  if (language == "fr") return SystemLanguage::French;
  if (language == "de") return SystemLanguage::German;
  if (language == "es") return SystemLanguage::Spanish;
  if (language == "pt") return SystemLanguage::Portuguese;
  if (language == "ko") return SystemLanguage::Korean;
  if (language == "zh") {
    const std::string rest = sep == std::string_view::npos ? "" : Lower(tag.substr(sep + 1));
    // Regions must match the whole remainder, but hant is matched as a prefix so that "zh-Hant-TW"
    // also counts. Chinese with neither is reported as simplified.
    if (rest == "tw" || rest == "hk" || rest == "mo" || rest.rfind("hant", 0) == 0) {
      return SystemLanguage::ChineseTraditional;
    }
    return SystemLanguage::ChineseSimplified;
  }
  return SystemLanguage::Other;
}

SystemLanguage DeviceLanguage() { return SystemLanguageFromTag(SystemLanguageTag()); }

std::string DeviceModel() {
  std::string product = ReadFirstLine("/sys/devices/virtual/dmi/id/product_name");
  // These two names are filler that identifies no model, so they are treated like a missing file
  // and the machine architecture from uname is used instead.
  if (!product.empty() && product != "To be filled by O.E.M." && product != "System Product Name") {
    return product;
  }
  struct utsname u {};
  if (uname(&u) == 0) return Printable(u.machine);
  return "unknown";
}

std::string OperatingSystemDescription() {
  std::string out;
  struct utsname u {};
  if (uname(&u) == 0) out = Printable(std::string(u.sysname) + " " + u.release);
  std::ifstream in("/etc/os-release");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
    std::string v = line.substr(12);
    // The size check keeps a lone quote character, which is both front and back, from making
    // size() - 2 wrap around.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
      v = v.substr(1, v.size() - 2);
    }
    v = Printable(v);
    // The name goes in brackets after the kernel name and release, or stands alone if uname
    // failed. The first matching line ends the search, even when its value is blank.
    if (!v.empty()) out = out.empty() ? v : out + " (" + v + ")";
    break;
  }
  return out.empty() ? "unknown" : out;
}

}  // namespace engine
