#pragma once
// What the tournament and past-tournament screens add to the shared dialog helpers
// (DialogHelpers.h): a text or button shown or hidden only when it is not so already, and the
// update message of a reply that asks for a newer application.
#include "game/dialogs/DialogHelpers.h"

namespace engine {
class Component;
}

namespace kelvo {

struct WebRequestData;

namespace dialog_util {

inline void Show(UiText* t, bool on) {
  if (t) SetActive(t->gameObject(), on);
}
inline void Show(UiButton* b, bool on) {
  if (b) SetActive(b->gameObject(), on);
}

}  // namespace dialog_util

// The two-button message of a reply that asks for a newer application (Close, GoStore).
void ShowUpdateAppMessage(const GameServices& services);
// For a reply with errcd 80 (the application must be updated): the update message 0.4 s later,
// while `owner` still exists. Any other reply: nothing.
void ShowUpdateAppMessageFor(const WebRequestData* reply, engine::Component& owner, const GameServices& services);

}  // namespace kelvo
