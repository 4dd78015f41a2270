/*
 * Fills a label from the string table in one pass: text, font, size and horizontal scale are set
 * first, and a single Changed call at the end passes the label's values on to the engine. Start,
 * OnEnable and ChangeAll all lead into ChangeText, which takes its table from the application's
 * manager or, without one, from a shared standalone manager.
 */
#include "game/ui/TextLocalizerMulti.h"

#include "engine/core/GameObject.h"
#include "game/base/AppFrame.h"
#include "game/base/AppManagerPorts.h"
#include "game/i18n/LanguageManager.h"
#include "game/ui/UiGroup.h"

namespace kelvo {

LanguageManager& TextLocalizerMulti::StandaloneManager() {
  static LanguageManager mng;
  static bool read = false;
  if (!read) {
    // The flag goes up before the read, so a failed read is not repeated for each label.
    read = true;
    mng.ReadFile();
  }
  return mng;
}

namespace {
LanguageManager& Manager() {
  if (const auto& slot = AppFrame::Get().languageManager)
    if (LanguageManager* lang = slot()) return *lang;
  return TextLocalizerMulti::StandaloneManager();
}
}  // namespace

void TextLocalizerMulti::ChangeText(int language) {
  UiText* label = GetComponent<UiText>();
  if (!label) return;
  LanguageManager& mng = Manager();
  const int playerLanguage = AppPorts::Get().FlagLanguage();
  const int lang = language == -1 ? playerLanguage : language;
  std::string text = mng.LocalizedString(sKey, lang);
  if (!sFontPtnKey.empty())
    if (const FontAsset* f = mng.GetFontByPtnKey(sFontPtnKey, lang)) label->font = f;
  text = ReplaceLineBreakMarks(std::move(text));
  // An empty key leaves the label's own text, while font, size and scale are still adapted.
  if (!sKey.empty()) label->text = text;
  if (!fontSizes.empty()) {
    label->fontSize = LanguageManager::GetLocalizedFontSize(fontSizes, label->fontSize, playerLanguage);
    // Best fit may grow the text up to this maximum, so it has to follow the localized size.
    if (label->resizeTextForBestFit) label->resizeTextMaxSize = label->fontSize;
  }
  if (useScalingX) {
    glm::vec3 s = transform()->localScale();
    s.x = LanguageManager::GetLocalizedScaleX(scaleXs, s.x, playerLanguage);
    transform()->SetLocalScale(s);
  }
  label->Changed();
}

void TextLocalizerMulti::ChangeAll(int language) {
  for (TextLocalizerMulti* t : engine::GameObject::FindObjectsOfType<TextLocalizerMulti>(true)) t->ChangeText(language);
}

void TextLocalizerMulti::Start() { ChangeText(-1); }

void TextLocalizerMulti::OnEnable() {
  // The first enable comes before Start, which fills the label itself; only later enables refresh
  // it here.
  if (isRunOnEnable && started()) ChangeText(-1);
}

}  // namespace kelvo
