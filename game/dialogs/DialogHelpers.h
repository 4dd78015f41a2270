#pragma once
// Small helpers the dialog controllers share: a text or an object's activity
// changed only when it differs (so an unchanged value costs no redraw), and a string of the
// string table by key (the key itself while there is no application frame).
#include <string>

#include "engine/core/GameObject.h"
#include "game/core/GameServices.h"
#include "game/base/AppFrame.h"
#include "game/ui/UiGroup.h"

namespace kelvo::dialog_util {

inline void SetText(UiText* t, const std::string& s) {
  if (t && t->text != s) t->SetText(s);
}
inline void SetActive(engine::GameObject* g, bool on) {
  if (g && g->activeSelf() != on) g->SetActive(on);
}
inline std::string Loc(const std::string& key) {
  const auto& localize = AppFrame::Get().GetLocalizedStr;
  return localize ? localize(key) : key;
}

}  // namespace kelvo::dialog_util
