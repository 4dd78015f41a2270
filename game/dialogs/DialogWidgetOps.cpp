#include "game/dialogs/DialogWidgetOps.h"

#include "engine/core/Component.h"
#include "game/core/AppManager.h"
#include "game/net/WebRequestData.h"

namespace kelvo {

void ShowUpdateAppMessage() {
  AppManager* app = AppManager::Instance;
  if (!app) return;
  app->ShowCommonMessageDialog(app->GetLocalizedStr("Msg_UpdateApp"), app->GetLocalizedStr("Close"), false, [] {}, "",
                               app->GetLocalizedStr("GoStore"), true, [] {
                                 if (AppManager* a = AppManager::Instance) a->OpenAppInStore("kelvoshot");
                               });
}

void ShowUpdateAppMessageFor(const WebRequestData* reply, engine::Component& owner) {
  if (!reply || reply->errcd != 80) return;
  engine::Ref<engine::Component> self(&owner);
  owner.Invoke(0.4f, [self] {
    if (self) ShowUpdateAppMessage();
  });
}

}  // namespace kelvo
