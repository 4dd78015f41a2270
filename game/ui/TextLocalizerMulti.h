#pragma once
// TextLocalizerMulti: sits on a text label and fills it from the string table, choosing the
// font, font size and horizontal scale for the language. Runs when its screen starts, and on
// every enable when isRunOnEnable is set.
#include "engine/core/Component.h"

#include <string>
#include <vector>

namespace kelvo {

class LanguageManager;
class UiText;

class TextLocalizerMulti : public engine::Component {
 public:
  bool isRunOnEnable = false;
  std::string sKey;
  std::string sFontPtnKey;
  std::vector<int> fontSizes;    // by language number; below 1 keeps the label's size
  bool useScalingX = false;
  std::vector<float> scaleXs;    // by language number; 0 or less keeps the label's scale

  // Fills the label for `language` (-1: the player's language).
  void ChangeText(int language = -1);
  void ChangeEnglish() { ChangeText(0); }
  void ChangeJapanese() { ChangeText(1); }
  void ChangeFrench() { ChangeText(2); }
  void ChangeGerman() { ChangeText(3); }
  void ChangeSpanish() { ChangeText(4); }
  void ChangePortuguese() { ChangeText(5); }
  void ChangeChineseSimplified() { ChangeText(6); }
  void ChangeChineseTraditional() { ChangeText(7); }
  void ChangeKorean() { ChangeText(8); }

  // Every label of every loaded scene, inactive ones included (the settings screen's language
  // change).
  static void ChangeAll(int language);

  void Start() override;
  void OnEnable() override;

  // The manager labels use when there is no application manager: reads the same table once.
  static LanguageManager& StandaloneManager();
};

}  // namespace kelvo
