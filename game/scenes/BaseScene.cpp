#include "game/scenes/BaseScene.h"

#include "engine/core/Scene.h"
#include "engine/platform/Folders.h"
#include "game/audio/SoundManager.h"
#include "game/core/AppManager.h"
#include "game/data/DataManager.h"
#include "game/scenes/SceneWidgets.h"
#include "game/ui/CommonMessageDialog.h"
#include "game/ui/UiGroup.h"

namespace kelvo {

namespace {

CommonMessageDialog* BuildMessageDialog(engine::GameObject* parent) {
  engine::GameObject* root = MakeChild(parent, "CommonMessageDialog", false);
  auto* dlg = root->AddComponent<CommonMessageDialog>();
  dlg->canvGpBG = root->AddComponent<UiGroup>();
  engine::GameObject* panel = MakeChild(root, "Panel");
  dlg->textTitle = MakeLabel(panel, "Title", "", 52, "");
  dlg->textMsg = MakeLabel(panel, "Msg", "", 40, "");
  dlg->textMsgNoTitle = MakeLabel(panel, "MsgNoTitle", "", 40, "");
  engine::GameObject* buttons = MakeChild(panel, "Buttons");
  dlg->canvGpButtons = buttons->AddComponent<UiGroup>();
  dlg->objOneButton = MakeChild(buttons, "OneButton");
  auto* one = dlg->objOneButton->AddComponent<UiButton>();
  dlg->textOneButton = MakeLabel(dlg->objOneButton, "Text", "", 44, "");
  dlg->objTwoButton = MakeChild(buttons, "TwoButton");
  auto* b1 = MakeChild(dlg->objTwoButton, "Button1")->AddComponent<UiButton>();
  dlg->textButton1 = MakeLabel(b1->gameObject(), "Text", "", 44, "");
  auto* b2 = MakeChild(dlg->objTwoButton, "Button2")->AddComponent<UiButton>();
  dlg->textButton2 = MakeLabel(b2->gameObject(), "Text", "", 44, "");
  one->onClick = [dlg] { dlg->OnClickButton1(); };
  b1->onClick = [dlg] { dlg->OnClickButton1(); };
  b2->onClick = [dlg] { dlg->OnClickButton2(); };
  return dlg;
}

}  // namespace

void BuildBaseScene(engine::Scene& /*scene*/) {
  engine::GameObject* app = engine::GameObject::Create("AppManager");
  auto* mng = app->AddComponent<AppManager>();
  engine::GameObject* fade = MakeChild(app, "FadeCanvas", false);
  mng->canvGpFade = fade->AddComponent<UiGroup>();
  mng->canvGpFade->SetAlpha(0.0f);
  mng->objLoading = MakeChild(fade, "Loading");
  mng->commonMsgDlg = BuildMessageDialog(app);

  engine::GameObject::Create("DataManager")->AddComponent<DataManager>();

  engine::GameObject* sound = engine::GameObject::Create("SoundManager");
  auto* snd = sound->AddComponent<SoundManager>();
  snd->audioSourceSE = sound->AddComponent<engine::AudioSource>();
  snd->audioSourceBGMTitle = sound->AddComponent<engine::AudioSource>();
  snd->audioSourceBGMTitle->loop = true;
  snd->LoadClipsFrom(engine::Folders::Get().content / "sounds");
}

}  // namespace kelvo
