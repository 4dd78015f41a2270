#pragma once
#include <cstdint>

namespace kelvo {

// Display languages; -1 lets the device decide.
enum : int32_t {
  kLanguageEnglish = 0,
  kLanguageJapanese = 1,
  kLanguageFrench = 2,
  kLanguageGerman = 3,
  kLanguageSpanish = 4,
  kLanguagePortuguese = 5,
  kLanguageChineseSimplified = 6,
  kLanguageChineseTraditional = 7,
  kLanguageKorean = 8,
};

}  // namespace kelvo
