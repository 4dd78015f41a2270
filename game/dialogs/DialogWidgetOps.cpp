/*
 * Shows the message that asks the player to update the application, either at once or shortly
 * after a reply that demands it.
 */
#include "game/dialogs/DialogWidgetOps.h"

#include "engine/core/Component.h"
#include "game/core/AppManager.h"
#include "game/net/WebRequestData.h"

namespace kelvo {

void ShowUpdateAppMessage(const GameServices& services) {
  AppManager* app = services.app.Get();
  if (!app) return;
  // The store button is pressed later, so its handler checks that the application object still
  // exists.
  engine::Ref<AppManager> store(app);
  app->ShowCommonMessageDialog(app->GetLocalizedStr("Msg_UpdateApp"), app->GetLocalizedStr("Close"), false, [] {}, "",
                               app->GetLocalizedStr("GoStore"), true, [store] {
                                 if (AppManager* a = store.Get()) a->OpenAppInStore("kelvoshot");
                               });
}

void ShowUpdateAppMessageFor(const WebRequestData* reply, engine::Component& owner, const GameServices& services) {
  if (!reply || reply->errcd != 80) return;
  engine::Ref<engine::Component> self(&owner);
  // The services are captured by copy, since the caller's reference may be gone when the timer
  // fires.
  owner.Invoke(0.4f, [self, services] {
    if (self) ShowUpdateAppMessage(services);
  });
}

}  // namespace kelvo
