/*
 * Checks how a locale name becomes a short language tag and how that tag becomes a language value,
 * with tables for each step. The lookup takes the locale from the environment unless a test tag
 * has been set. That override is shared by the whole process, so the test that sets it also
 * removes it. Text describing the device must be non-empty printable ASCII.
 */
#include "engine/platform/Device.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Device, LanguageTagFromLocaleNames) {
  // Encoding and modifier are cut off and the language is put in lower case, so ES_es gives es.
  // Chinese keeps its region, or its script when one is named: zh-Hant-TW gives zh-Hant. Names
  // without a plausible language code, such as x or 12_34, fall back to en.
  struct Case {
    const char* locale;
    const char* tag;
  } cases[] = {
      {"it_IT.UTF-8", "it"},  {"ja_JP", "ja"},          {"ja_JP.eucJP", "ja"},
      {"de_DE@euro", "de"},   {"pt_BR.UTF-8", "pt"},    {"en_US.UTF-8", "en"},
      {"fr", "fr"},           {"ko_KR.UTF-8", "ko"},    {"zh_TW.UTF-8", "zh-TW"},
      {"zh_HK", "zh-HK"},     {"zh_CN.GB18030", "zh-CN"}, {"zh_SG", "zh-SG"},
      {"zh", "zh"},           {"zh-Hant-TW", "zh-Hant"}, {"zh_CN@hant", "zh-Hant"},
      {"ES_es", "es"},        {"fil_PH", "fil"},        {"C", "en"},
      {"C.UTF-8", "en"},      {"POSIX", "en"},          {"", "en"},
      {"x", "en"},            {"12_34", "en"},          {"en1_US", "en"},
  };
  for (const auto& c : cases) EXPECT_EQ(LanguageTagFromLocale(c.locale), c.tag) << c.locale;
}

TEST(Device, EnvironmentPrecedence) {
  EXPECT_EQ(LanguageTagFromEnvironment("ja_JP.UTF-8", "fr_FR", "de_DE"), "ja");
  // An empty variable counts as not set, so the next one decides.
  EXPECT_EQ(LanguageTagFromEnvironment("", "fr_FR", "de_DE"), "fr");
  EXPECT_EQ(LanguageTagFromEnvironment(nullptr, nullptr, "de_DE"), "de");
  EXPECT_EQ(LanguageTagFromEnvironment(nullptr, nullptr, nullptr), "en");
  EXPECT_EQ(LanguageTagFromEnvironment("C", nullptr, "ja_JP"), "en");  // LC_ALL set wins
}

TEST(Device, SystemLanguageFromTags) {
  // Plain zh means simplified; the regions TW, HK and MO or the script Hant select traditional.
  // Unlisted languages and an empty tag give Other.
  struct Case {
    const char* tag;
    SystemLanguage lang;
  } cases[] = {
      {"en", SystemLanguage::English},
      {"ja", SystemLanguage::Japanese},
      {"fr", SystemLanguage::French},
      {"de", SystemLanguage::German},
      {"es", SystemLanguage::Spanish},
      {"pt", SystemLanguage::Portuguese},
      {"ko", SystemLanguage::Korean},
      {"zh", SystemLanguage::ChineseSimplified},
      {"zh-CN", SystemLanguage::ChineseSimplified},
      {"zh-SG", SystemLanguage::ChineseSimplified},
      {"zh-Hans", SystemLanguage::ChineseSimplified},
      {"zh-TW", SystemLanguage::ChineseTraditional},
      {"zh-HK", SystemLanguage::ChineseTraditional},
      {"zh-MO", SystemLanguage::ChineseTraditional},
      {"zh-Hant", SystemLanguage::ChineseTraditional},
      {"it", SystemLanguage::Other},
      {"", SystemLanguage::Other},
  };
  for (const auto& c : cases) EXPECT_EQ(SystemLanguageFromTag(c.tag), c.lang) << c.tag;
}

TEST(Device, TestHookOverridesTheEnvironment) {
  SetTestSystemLanguageTag("zh-TW");
  EXPECT_EQ(SystemLanguageTag(), "zh-TW");
  EXPECT_EQ(DeviceLanguage(), SystemLanguage::ChineseTraditional);
  // Passing nullopt removes the override, so the lookup reads the environment again.
  SetTestSystemLanguageTag(std::nullopt);
  // LC_ALL takes precedence, so the host's other locale settings cannot affect the result.
  setenv("LC_ALL", "ja_JP.UTF-8", 1);
  EXPECT_EQ(SystemLanguageTag(), "ja");
  EXPECT_EQ(DeviceLanguage(), SystemLanguage::Japanese);
  unsetenv("LC_ALL");
}

TEST(Device, ModelAndSystemArePrintableText) {
  for (const std::string& s : {DeviceModel(), OperatingSystemDescription()}) {
    EXPECT_FALSE(s.empty());
    // Where char is signed, bytes from 0x80 up are negative and fail the lower bound instead.
    for (char c : s) EXPECT_TRUE(c >= 0x20 && c < 0x7f) << s;
  }
}

}  // namespace
}  // namespace engine
