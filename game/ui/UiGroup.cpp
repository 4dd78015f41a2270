/*
 * Copies the game-side widget values onto the engine components of the same object; where those
 * are absent the values stay here and the observers still run. Groups are copied again in every
 * LateUpdate, labels only through Changed, so code that writes a label's fields directly must call
 * it afterwards. Buttons work the other way round: the engine's click leads to Press.
 */
#include "game/ui/UiGroup.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/i18n/LanguageManager.h"

#include <algorithm>

namespace kelvo {

void UiGroup::SetAlpha(float a) {
  alpha_ = std::clamp(a, 0.0f, 1.0f);
  Sync();
  if (onAlphaChanged) onAlphaChanged(alpha_);
}

void UiGroup::Sync() {
  if (!gameObject()) return;
  if (auto* cg = GetComponent<engine::CanvasGroup>()) {
    cg->alpha = alpha_;
    // A raycaster on the object decides interactability itself.
    if (!GetComponent<UiRaycaster>()) cg->interactable = interactable;
    cg->blocksRaycasts = blocksRaycasts;
  }
}

// With a raycaster present this is the one writer of the canvas group's interactable flag;
// UiGroup::Sync skips it, or its per-frame copy would undo the value set here.
void UiRaycaster::Sync(bool on) {
  if (!gameObject()) return;
  if (auto* cg = GetComponent<engine::CanvasGroup>()) cg->interactable = on;
}

void UiText::Changed() {
  if (gameObject())
    if (auto* t = GetComponent<engine::Text>()) {
      t->text = text;
      t->fontSize = fontSize;
      t->resizeTextForBestFit = resizeTextForBestFit;
      t->resizeTextMaxSize = resizeTextMaxSize;
      if (font) {
        // A face index other than 0 is appended to the file name, as in name#2. If no font is
        // found for it, the label keeps its present one.
        const std::string file = font->faceIndex ? font->file + "#" + std::to_string(font->faceIndex) : font->file;
        if (engine::Font* f = engine::Font::Get(file)) t->font = f;
        t->fontStyle = font->weight >= 700 ? engine::FontStyle::Bold : engine::FontStyle::Normal;
        if (font->outlined) {
          // A sixteenth of the text size, but at least 2: size 40 gives 2.5, size 28 gives 2.
          t->outlineWidth = std::max(2.0f, fontSize / 16.0f);
          t->outlineColor = {0.05f, 0.1f, 0.25f, 0.9f};
        }
      }
    }
  if (onChanged) onChanged(*this);
}

void UiButton::Awake() {
  if (auto* b = GetComponent<engine::Button>()) {
    engine::Ref<UiButton> self(this);
    b->onClick.Connect([self] {
      if (UiButton* u = self.Get()) u->Press();
    });
  }
}

}  // namespace kelvo
