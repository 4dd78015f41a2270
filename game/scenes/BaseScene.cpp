/*
 * Creates the objects that the rest of the game relies on: the application manager with its web,
 * achievement and consent components, the data manager, the ads object and the sound manager. The
 * application manager's object also carries two canvases, one for the message dialog and one for
 * the fade with its loading sign. The builder wires the parts together by filling the managers'
 * and the dialog's fields, so a widget added here must also be stored in its field to be reachable
 * from there.
 */
#include "game/scenes/BaseScene.h"

#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/platform/Folders.h"
#include "game/audio/SoundManager.h"
#include "game/core/AppManager.h"
#include "game/ads/AdsComponents.h"
#include "game/ads/UmpManager.h"
#include "game/data/AchievementManager.h"
#include "game/data/DataManager.h"
#include "game/core/Identity.h"
#include "game/net/MyWebRequest.h"
#include "game/net/WebConfig.h"
#include "game/scenes/SceneWidgets.h"
#include "game/ui/CommonMessageDialog.h"
#include "game/ui/UiGroup.h"

namespace kelvo {

namespace {

// The message box: a dimmed screen with a white rounded panel, a title, the message and one
// or two buttons.
CommonMessageDialog* BuildMessageDialog(engine::GameObject* app) {
  engine::Canvas* canvas = MakeCanvas(app, "MessageCanvas", 900);
  engine::GameObject* root = MakeChild(FitCanvasToScreen(canvas), "CommonMessageDialog", false);
  auto* dlg = root->AddComponent<CommonMessageDialog>();
  dlg->canvGpBG = AddGroup(root);
  MakePanel(root, "Dim", {0.0f, 0.0f, 0.05f, 0.55f});
  engine::GameObject* panel = MakePanel(root, "Panel", {1, 1, 1, 1}, "rounded");
  PlaceAt(panel, {0.5f, 0.5f}, {0, 0}, {900, 720});
  dlg->textTitle = MakeLabel(panel, "Title", "", 56, "", {0.1f, 0.3f, 0.7f, 1});
  // In the panel's height of 720 the insets 560 and 40 leave the title a strip of 120. The button
  // row below gets 720 - 40 - 540 = 140, enough for buttons 120 high.
  Stretch(dlg->textTitle->gameObject(), 40, 560, 40, 40);
  dlg->textMsg = MakeLabel(panel, "Msg", "", 42, "");
  Stretch(dlg->textMsg->gameObject(), 50, 200, 50, 170);
  // A second message label for boxes without a title: its upper inset is 60 instead of 170, so the
  // text also uses the title's space.
  dlg->textMsgNoTitle = MakeLabel(panel, "MsgNoTitle", "", 44, "");
  Stretch(dlg->textMsgNoTitle->gameObject(), 50, 200, 50, 60);
  engine::GameObject* buttons = MakeChild(panel, "Buttons");
  Stretch(buttons, 40, 40, 40, 540);
  dlg->canvGpButtons = AddGroup(buttons);
  dlg->objOneButton = MakeChild(buttons, "OneButton");
  UiButton* one = MakeButton(dlg->objOneButton, "Button", "", 48);
  PlaceAt(one->gameObject(), {0.5f, 0.5f}, {0, 0}, {480, 120});
  // Relies on MakeButton giving the button a child named "Text" that holds a UiText. The two
  // lookups below need the same, so a renamed child must be changed here too.
  dlg->textOneButton = one->gameObject()->transform()->Find("Text")->gameObject()->GetComponent<UiText>();
  dlg->objTwoButton = MakeChild(buttons, "TwoButton");
  UiButton* b1 = MakeButton(dlg->objTwoButton, "Button1", "", 44, {0.55f, 0.6f, 0.68f, 1});
  // Centres at -205 and 205 with a width of 380 leave a gap of 30 between the two buttons.
  PlaceAt(b1->gameObject(), {0.5f, 0.5f}, {-205, 0}, {380, 120});
  dlg->textButton1 = b1->gameObject()->transform()->Find("Text")->gameObject()->GetComponent<UiText>();
  UiButton* b2 = MakeButton(dlg->objTwoButton, "Button2", "", 44);
  PlaceAt(b2->gameObject(), {0.5f, 0.5f}, {205, 0}, {380, 120});
  dlg->textButton2 = b2->gameObject()->transform()->Find("Text")->gameObject()->GetComponent<UiText>();
  // The single button and the left one of the pair share a handler, so the dialog treats both as
  // its first button.
  one->onClick = [dlg] { dlg->OnClickButton1(); };
  b1->onClick = [dlg] { dlg->OnClickButton1(); };
  b2->onClick = [dlg] { dlg->OnClickButton2(); };
  return dlg;
}

}  // namespace

void BuildBaseScene(engine::Scene& /*scene*/) {
  engine::GameObject* app = engine::GameObject::Create("AppManager");
  auto* mng = app->AddComponent<AppManager>();
  mng->webConfig = app->AddComponent<WebConfig>();
  mng->webRequest = app->AddComponent<MyWebRequest>();
  app->AddComponent<Identity>();
  mng->achiveMng = app->AddComponent<AchievementManager>();
  mng->UmpMng = app->AddComponent<UmpManager>();
  // The fade layer covers everything, the message box included.
  engine::Canvas* fadeCanvas = MakeCanvas(app, "FadeCanvas", 1000);
  engine::GameObject* fade = MakeChild(fadeCanvas->gameObject(), "Fade", false);
  mng->canvGpFade = AddGroup(fade);
  // The fade starts transparent; otherwise its black panel would cover the screen from the start.
  mng->canvGpFade->SetAlpha(0.0f);
  MakePanel(fade, "Black", {0.02f, 0.03f, 0.06f, 1});
  mng->objLoading = MakeChild(fade, "Loading");
  PlaceAt(mng->objLoading, {1.0f, 0.0f}, {-150, 110}, {120, 120});
  MakePanel(mng->objLoading, "Dot", {1, 1, 1, 0.8f}, "circle");
  mng->commonMsgDlg = BuildMessageDialog(app);

  engine::GameObject::Create("DataManager")->AddComponent<DataManager>();
  CreateAdsManagerObject();

  engine::GameObject* sound = engine::GameObject::Create("SoundManager");
  auto* snd = sound->AddComponent<SoundManager>();
  // Effects and title music have a source each, so that playing or stopping one does not disturb
  // the other.
  snd->audioSourceSE = sound->AddComponent<engine::AudioSource>();
  snd->audioSourceBGMTitle = sound->AddComponent<engine::AudioSource>();
  snd->audioSourceBGMTitle->loop = true;
  snd->LoadClipsFrom(engine::Folders::Get().content / "sounds");
}

}  // namespace kelvo
