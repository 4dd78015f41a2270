// The title and the message box drawn in a real window (run under Xvfb), in Japanese and in
// German; a click on the title's button through the pointer path reaches the hole.
#include "AppFixture.h"
#include "engine/render/Input.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/CommonMessageDialog.h"
#include "game/ui/UiGroup.h"
#include "tests/game/PictureChecks.h"
#include "game/core/StartupInitializer.h"
#include "game/data/DataFolders.h"
#include "game/data/DataManager.h"
#include "game/dialogs/LevelSelectCellButton.h"
#include "game/dialogs/LevelSelectDialogController.h"
#include "game/ui/TextLocalizerMulti.h"
#include "game/scenes/Scenes.h"
#include "game/scenes/TitleScene.h"
#include "game/title/TitleController.h"

namespace {

// Runs the real start-up in a hidden window and takes pictures of it. Open has to succeed before
// the other helpers are used, since they rely on the renderer, the manager and the data manager it
// brings up. A test then sets a language, opens a message if it wants one, takes a shot and
// compares the picture with the text object from MessageText or PlayCaption.
struct FrameRender : AppFixture {
  engine::Renderer* r = nullptr;
  std::filesystem::path dir = std::filesystem::path(KELVO_BINARY_DIR) / "screenshots" / "app";

  // Returns false without a display, which callers turn into a skipped test. The checks inside are
  // EXPECT because ASSERT cannot be used in a function that returns a value.
  bool Open() {
    std::string why;
    if (!engine::Renderer::DisplayAvailable(&why)) return false;
    engine::WindowOptions o;
    o.hidden = true;
    r = e.AddSubsystem<engine::Renderer>(o);
    EXPECT_TRUE(r->ok()) << r->error();
    e.AddSubsystem<engine::EventSystem>();
    e.AddSubsystem<engine::AudioSystem>(true);
    std::filesystem::create_directories(dir);
    kelvo::StartupInitializer::ResetForTest();
    kelvo::DataFolders::Set(kelvo::DataFolders::Defaults());
    kelvo::RegisterAllScenes();
    // Comes after RegisterAllScenes so that this small scene takes the place of the real hole.
    engine::SceneManager::Register("Game", [](engine::Scene&) { engine::GameObject::Create("GameRoot"); });
    kelvo::LaunchFirstScene();
    // The wait for the configuration can last 21 x 0.3 = 6.3 s, so 8 s of game time leaves room
    // for it.
    EXPECT_TRUE(e.RunUntil([] { return engine::SceneManager::GetSceneByName("Title") != nullptr; }, 8.0f));
    EXPECT_TRUE(e.RunUntil([] { return kelvo::AppManager::Instance->GetAlphaFadeCanvas() == 0.0f; }, 2.0f));
    return r->ok();
  }
  // The capture is only requested here and is carried out by the next step, which must run before
  // the function returns because the callback writes to a local. On failure the bitmap is empty.
  engine::Bitmap Shot(const std::string& name) {
    bool ok = false;
    r->CaptureScreenshot((dir / name).string(), [&](bool k) { ok = k; });
    e.Step(1 / 60.f);
    EXPECT_TRUE(ok) << name;
    if (!ok) return {};
    engine::Bitmap img = kelvo::test::ReadShot(dir / name);
    kelvo::test::ExpectNotBlank(img, name);
    return img;
  }
  // The message box's text as the picture shows it.
  static engine::GameObject* MessageText() {
    kelvo::CommonMessageDialog* d = kelvo::AppManager::Instance->commonMsgDlg;
    // The dialog has separate text fields for boxes with and without a title; the visible one is
    // chosen, and null is returned if there is none.
    kelvo::UiText* t = d->textMsg && d->textMsg->gameObject()->activeInHierarchy() ? d->textMsg : d->textMsgNoTitle;
    return t ? t->gameObject() : nullptr;
  }
  static engine::GameObject* PlayCaption() {
    auto* title = engine::GameObject::FindObjectOfType<kelvo::TitleController>();
    if (!title || !title->buttonPlay) return nullptr;
    engine::Transform* t = title->buttonPlay->gameObject()->transform()->Find("Text");
    return t ? t->gameObject() : nullptr;
  }
  // Setting the flag serves texts fetched later, ChangeAll updates the labels already on screen,
  // and the step lets them be laid out before a shot.
  void Language(int lang) {
    kelvo::DataManager::Instance->FlagLanguage = lang;
    kelvo::TextLocalizerMulti::ChangeAll(lang);
    e.Step(1 / 60.f);
  }
  // With two set, the box gets a title and two buttons; otherwise titleKey is not used. The 30
  // frames give the box half a second to finish opening.
  void Message(const std::string& titleKey, const std::string& msgKey, bool two) {
    kelvo::AppManager* app = kelvo::AppManager::Instance;
    if (two)
      app->ShowCommonMessageDialog(app->GetLocalizedStr(msgKey), app->GetLocalizedStr("DoNotRecord"), false, {},
                                   app->GetLocalizedStr(titleKey), app->GetLocalizedStr("Record_ON"), true, {});
    else
      app->ShowCommonMessageDialog(app->GetLocalizedStr(msgKey));
    e.RunFrames(30, 1 / 60.f);
  }
  void CloseMessage() {
    kelvo::AppManager::Instance->commonMsgDlg->OnClickButton1();
    e.RunFrames(30, 1 / 60.f);
  }
};

// The object must have a RectTransform. A rectangle at x 100 with width 40 gives 120.
glm::vec2 CentreOnScreen(engine::GameObject* g) {
  const engine::UIRect r = g->GetComponent<engine::RectTransform>()->screenRect();
  return {r.x + r.width / 2, r.y + r.height / 2};
}

// The Japanese message has a title and two buttons, the German one neither, so both forms of the
// box are drawn.
TEST_F(FrameRender, TitleAndMessageInJapaneseAndGerman) {
  if (!Open()) GTEST_SKIP() << "no display";
  using kelvo::test::ExpectTextOn;
  Language(1);
  ExpectTextOn(Shot("title-ja.png"), PlayCaption(), "the Japanese Play caption");
  Message("RecordingSettings", "Msg_CurrentPlayNotRecorded", true);
  ExpectTextOn(Shot("message-ja.png"), MessageText(), "the Japanese message");
  CloseMessage();
  Language(3);
  ExpectTextOn(Shot("title-de.png"), PlayCaption(), "the German Play caption");
  Message("", "ServerError", false);
  ExpectTextOn(Shot("message-de.png"), MessageText(), "the German message");
  CloseMessage();
}

TEST_F(FrameRender, ClickOnThePlayButtonStartsTheHole) {
  if (!Open()) GTEST_SKIP() << "no display";
  auto* title = engine::GameObject::FindObjectOfType<kelvo::TitleController>();
  ASSERT_NE(title, nullptr);
  // Press and release go into separate frames at the same point, so the event system sees a full
  // click on one object.
  auto click = [this](engine::GameObject* g) {
    const glm::vec2 p = CentreOnScreen(g);
    engine::Input::QueuePointer(engine::PointerEventType::Down, -1, p);
    e.Step(1 / 60.f);
    engine::Input::QueuePointer(engine::PointerEventType::Up, -1, p);
    e.Step(1 / 60.f);
  };
  click(title->buttonPlay->gameObject());
  // Play opens the level select; a click on the first level's button plays it.
  kelvo::LevelSelectDialogController* levels = nullptr;
  // The pointer stays null until the dialog exists, and the state check holds back the click until
  // it is fully open.
  ASSERT_TRUE(e.RunUntil([&] {
    levels = dynamic_cast<kelvo::LevelSelectDialogController*>(
        kelvo::DialogBaseController::FindIn(engine::SceneManager::GetSceneByName("LevelSelect")));
    return levels && levels->state() == kelvo::DialogBaseController::State::Open;
  }, 2.0f));
  e.RunFrames(10, 1 / 60.f);
  // Checked first because the click reads the cell's object at once.
  ASSERT_NE(levels->CellOf(1), nullptr);
  click(levels->CellOf(1)->gameObject());
  EXPECT_TRUE(e.RunUntil([] { return engine::SceneManager::GetSceneByName("Game") != nullptr; }, 2.0f));
}

}  // namespace
