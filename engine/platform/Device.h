#pragma once
// Facts about the device the game runs on: its language, model and operating system.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The languages the game can show; everything else is Other.
enum class SystemLanguage {
  English,
  Japanese,
  French,
  German,
  Spanish,
  Portuguese,
  ChineseSimplified,
  ChineseTraditional,
  Korean,
  Other,
};

// The device's language as a short tag: the lower-case language code ("it", "ja"), and for
// Chinese the region too ("zh-TW", "zh-CN"), because the region decides between traditional
// and simplified script. Read from LC_ALL, then LC_MESSAGES, then LANG (the first one set);
// "C", "POSIX" or nothing at all give "en".
std::string SystemLanguageTag();
// The parsing behind SystemLanguageTag, for one locale name ("it_IT.UTF-8" -> "it").
std::string LanguageTagFromLocale(std::string_view locale);
// The first non-empty of the three values, parsed; any of them may be null.
std::string LanguageTagFromEnvironment(const char* lcAll, const char* lcMessages,
                                       const char* lang);

// The language a tag names: "zh-TW", "zh-HK", "zh-MO" and "zh-Hant" are traditional Chinese,
// other Chinese tags simplified.
SystemLanguage SystemLanguageFromTag(std::string_view tag);
// The device's language (SystemLanguageFromTag(SystemLanguageTag())).
SystemLanguage DeviceLanguage();

// Makes SystemLanguageTag() answer `tag` (tests); std::nullopt goes back to the environment.
void SetTestSystemLanguageTag(std::optional<std::string> tag);

// The device model name as the platform reports it (the machine's product name from the
// firmware tables when readable, else the processor architecture).
std::string DeviceModel();
// A one-line description of the operating system, e.g. "Linux 6.1.0-18-amd64 (Debian GNU/Linux
// 12 (bookworm))".
std::string OperatingSystemDescription();

}  // namespace engine
