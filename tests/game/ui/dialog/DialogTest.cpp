/*
 * Drives pop-up dialogs on an engine stepped by hand at 60 frames a second: first a bare recording
 * dialog, then the shared message dialog and the shop over a loaded BaseScene. The bare dialog's
 * overrides and its three ShowDialog hooks write to one log, so a single comparison checks both
 * what ran and in which order. Durations come from running frames until a condition holds and
 * reading the unscaled clock. The later fixture extends the first with temporary folders, audio
 * and the scene, and must redirect the folders before the scene loads.
 */
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/core/AppManager.h"
#include "engine/audio/Audio.h"
#include "engine/platform/Folders.h"
#include "game/base/AppManagerPorts.h"
#include "game/data/DataFolders.h"
#include "game/data/DataManager.h"
#include "game/scenes/Scenes.h"
#include "game/ui/CommonMessageDialog.h"
#include "game/ui/DialogBaseController.h"
#include "game/ui/ShopDialog.h"
#include "game/base/AppFrame.h"
#include "game/ui/UiGroup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include <string>
#include <vector>

namespace {

// The overrides use log unchecked, so it has to be set before the first frame is stepped. The
// vector belongs to the fixture, which lets the dialog's own steps and the caller's hooks share
// one sequence.
struct RecordingDialog : kelvo::DialogBaseController {
  std::vector<std::string>* log = nullptr;
  void DoStartDialog() override { log->push_back("start"); }
  void Draw() override { log->push_back("draw"); }
  void DoDialogShown() override { log->push_back("dialogShown"); }
};

struct Dialogs : ::testing::Test {
  engine::Engine e;
  std::vector<std::string> log;
  void SetUp() override { kelvo::AppPorts::ResetToDefaults(); }
  // Rounds to the nearest whole frame, so a product that lands just under an integer does not lose
  // one: 0.4 s gives 24 frames.
  void Seconds(float s) { e.RunFrames(static_cast<int>(s * 60.0f + 0.5f), 1.0f / 60.0f); }
  // Runs frames until the condition holds; returns the real time it took.
  double TimeUntil(const std::function<bool()>& pred, float max = 2.0f) {
    // Unscaled time keeps counting when the time scale is zero, which AnimationsRunInRealTime
    // depends on. A timeout marks the test as failed but still returns, so the lines after the
    // call run.
    const double t0 = e.time().unscaledTime;
    EXPECT_TRUE(e.RunUntil(pred, max));
    return e.time().unscaledTime - t0;
  }
  // Builds the smallest tree the base controller needs here: a raycaster on the root, a fading
  // background and a scaling panel. Nothing is stepped, so each test decides when Start happens.
  RecordingDialog* MakeDialog() {
    auto* root = engine::GameObject::Create("Dialog");
    auto* d = root->AddComponent<RecordingDialog>();
    d->log = &log;
    d->graphicRaycaster = root->AddComponent<kelvo::UiRaycaster>();
    d->canvGpBG = engine::GameObject::Create("BG", root->transform())->AddComponent<kelvo::UiGroup>();
    d->rectDialog = engine::GameObject::Create("Panel", root->transform());
    // ShowDialog before the dialog has started: the pop-up waits for Start, with these hooks.
    d->ShowDialog([this] { log.push_back("shown"); }, [this] { log.push_back("startHidden"); },
                  [this] { log.push_back("hidden"); });
    return d;
  }
};

TEST_F(Dialogs, InputIsBlockedUntilThePanelIsFullyShown) {
  auto* d = MakeDialog();
  e.Step(1.0f / 60.0f);  // Start: the pop-up begins
  ASSERT_EQ(d->state(), kelvo::DialogBaseController::State::PoppingUp);
  EXPECT_EQ(log, (std::vector<std::string>{"start", "draw"}));  // set up during the animation
  EXPECT_FALSE(d->IsInputOn());
  // One frame is about 0.017 s, well inside the 0.15 s delay, so the panel has not begun to grow.
  EXPECT_FLOAT_EQ(d->rectDialog->transform()->localScale().x, 0.0f);
  const double t = TimeUntil([&] { return d->IsInputOn(); });
  EXPECT_NEAR(t, 0.55, 0.05);  // 0.15 s delay + 0.4 s scale
  EXPECT_NEAR(d->rectDialog->transform()->localScale().x, 1.0f, 1e-4f);
  EXPECT_FLOAT_EQ(d->canvGpBG->alpha(), 1.0f);
  // The caller's shown hook comes before the dialog's own DoDialogShown; swapping them would break
  // this order.
  EXPECT_EQ(log, (std::vector<std::string>{"start", "draw", "shown", "dialogShown"}));
}

TEST_F(Dialogs, CloseBlocksInputAtOnceAndReportsHiddenAfterTheBackgroundFade) {
  auto* d = MakeDialog();
  e.Step(1.0f / 60.0f);
  TimeUntil([&] { return d->IsInputOn(); });
  // Drops the opening entries so that the comparisons below see only what closing adds.
  log.clear();
  d->HideDialog();
  EXPECT_FALSE(d->IsInputOn());
  EXPECT_EQ(log, (std::vector<std::string>{"startHidden"}));
  d->HideDialog();  // a second press while closing changes nothing
  const double t = TimeUntil([&] { return d->state() == kelvo::DialogBaseController::State::Closed; });
  EXPECT_NEAR(t, 0.4, 0.05);  // background: 0.2 s delay + 0.2 s fade
  // A single startHidden proves that the second HideDialog did not run the hook again, and hidden
  // comes only once the state is Closed.
  EXPECT_EQ(log, (std::vector<std::string>{"startHidden", "hidden"}));
  EXPECT_FALSE(d->rectDialog->activeSelf());
  EXPECT_FALSE(d->canvGpBG->gameObject()->activeSelf());
  EXPECT_FALSE(d->IsInputOn());
}

TEST_F(Dialogs, AnimationsRunInRealTime) {
  auto* d = MakeDialog();
  // Stopped before the first step, so the whole pop-up, its start delay included, has to run
  // without any game time passing.
  engine::Time::SetTimeScale(0.0f);
  e.Step(1.0f / 60.0f);
  const double t = TimeUntil([&] { return d->IsInputOn(); });
  // The scale is set through a static call and would outlast this test's use of it. TimeUntil does
  // not abort on a timeout, so this line is reached even then.
  engine::Time::SetTimeScale(1.0f);
  EXPECT_NEAR(t, 0.55, 0.05);
}

// Tests against the real dialog of the loaded scene. The folder settings are copied while the
// fixture is constructed, before SetUp changes them, and the random suffix keeps runs at the same
// time out of each other's files.
struct MessageDialog : Dialogs {
  kelvo::AppManager* app = nullptr;
  kelvo::CommonMessageDialog* dlg = nullptr;
  engine::Folders saved = engine::Folders::Get();
  std::filesystem::path temp = std::filesystem::temp_directory_path() /
                               ("kelvo_dialog_" + std::to_string(std::random_device{}()));
  // Puts the engine folders back before the data folders are set again, the same order as in
  // SetUp. Passing an error code keeps remove_all from throwing if the folder cannot be removed.
  void TearDown() override {
    engine::Folders::Get() = saved;
    kelvo::DataFolders::Set(kelvo::DataFolders::Defaults());
    std::error_code ec;
    std::filesystem::remove_all(temp, ec);
  }
  void SetUp() override {
    Dialogs::SetUp();
    // Both folders must point into the temporary directory before BaseScene is loaded, so that its
    // managers start with an empty place of their own.
    engine::Folders::Get().persistentData = temp / "data";
    engine::Folders::Get().temporaryCache = temp / "cache";
    kelvo::DataFolders::Set(kelvo::DataFolders::Defaults());
    e.AddSubsystem<engine::AudioSystem>(true);
    kelvo::RegisterAllScenes();
    engine::SceneManager::LoadSceneNow("BaseScene");
    app = kelvo::AppManager::Instance;
    // Has to be cleared before the step below runs the scene's Start methods; otherwise the title
    // would be loaded over the message tests.
    app->loadTitleOnStart = false;
    dlg = app->commonMsgDlg;
    e.Step(1.0f / 60.0f);
  }
  // Looks at the whole parent chain, so a text that is active itself but sits under a hidden
  // parent counts as not visible.
  bool Visible(kelvo::UiText* t) const { return t->gameObject()->activeInHierarchy(); }
};

TEST_F(MessageDialog, OneButtonWithoutTitleShowsOnlyTheUntitledText) {
  ASSERT_FALSE(dlg->gameObject()->activeSelf());  // hidden at start
  app->ShowCommonMessageDialog("Hello◆there");
  e.Step(1.0f / 60.0f);
  EXPECT_TRUE(dlg->gameObject()->activeSelf());
  EXPECT_TRUE(Visible(dlg->textMsgNoTitle));
  // The ◆ in the message is turned into a line break.
  EXPECT_EQ(dlg->textMsgNoTitle->text, "Hello\nthere");
  EXPECT_FALSE(Visible(dlg->textTitle));
  EXPECT_FALSE(Visible(dlg->textMsg));
  EXPECT_TRUE(dlg->objOneButton->activeSelf());
  EXPECT_FALSE(dlg->objTwoButton->activeSelf());
  // The call gave no caption, so this is the default one.
  EXPECT_EQ(dlg->textOneButton->text, "OK");
  ASSERT_NE(dlg->textOneButton->font, nullptr);
  EXPECT_EQ(dlg->textOneButton->font->name, "NotoSans-Regular_Selected");
}

TEST_F(MessageDialog, TitledTwoButtonMessageWithEmphasis) {
  kelvo::DataManager::Instance->FlagLanguage = 1;
  // The flag after each caption selects its weight: true puts はい in the Bold font, false leaves
  // いいえ in Regular. Language 1, set beforehand, selects the NotoSansJP family.
  app->ShowCommonMessageDialog("本文", "はい", true, {}, "題名", "いいえ", false, {});
  e.Step(1.0f / 60.0f);
  EXPECT_TRUE(Visible(dlg->textTitle));
  EXPECT_EQ(dlg->textTitle->text, "題名");
  EXPECT_EQ(dlg->textMsg->text, "本文");
  EXPECT_FALSE(Visible(dlg->textMsgNoTitle));
  EXPECT_TRUE(dlg->objTwoButton->activeSelf());
  EXPECT_FALSE(dlg->objOneButton->activeSelf());
  EXPECT_EQ(dlg->textButton1->text, "はい");
  EXPECT_EQ(dlg->textButton2->text, "いいえ");
  EXPECT_EQ(dlg->textButton1->font->name, "NotoSansJP-Bold_Selected");
  EXPECT_EQ(dlg->textButton2->font->name, "NotoSansJP-Regular_Selected");
}

TEST_F(MessageDialog, ButtonsReactOnlyAfterTheFadeAndTheCallbackRunsBeforeTheClose) {
  bool visibleInCallback = false;
  int calls = 0;
  app->ShowCommonMessageDialog("Saved", "OK", false, "", [&] {
    ++calls;
    // Samples the dialog from inside the callback, because after OnClickButton1 returns the close
    // is already under way and the order could no longer be told.
    visibleInCallback = dlg->canvGpBG->gameObject()->activeSelf() && dlg->isShowing();
  });
  e.Step(1.0f / 60.0f);
  dlg->OnClickButton1();  // still fading in: ignored
  EXPECT_EQ(calls, 0);
  const double t = TimeUntil([&] { return dlg->buttonsClickable(); });
  EXPECT_NEAR(t, 0.3, 0.05);
  dlg->OnClickButton1();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(visibleInCallback);
  EXPECT_FALSE(dlg->buttonsClickable());
  dlg->OnClickButton1();  // closing: no second call
  EXPECT_EQ(calls, 1);
  Seconds(0.4f);
  EXPECT_FALSE(dlg->canvGpBG->gameObject()->activeSelf());
}

TEST_F(MessageDialog, CallbackThatOpensAnotherMessageKeepsTheSecondOneUp) {
  // The second message is requested while the first one's click is still being handled, so the
  // close that follows the callback must not take down the new message.
  app->ShowCommonMessageDialog("First", "Next", false, "", [&] { app->ShowCommonMessageDialog("Second"); });
  e.Step(1.0f / 60.0f);
  TimeUntil([&] { return dlg->buttonsClickable(); });
  dlg->OnClickButton1();
  // Longer than the 0.3 s fade-in, so the second message has become clickable, and long enough for
  // a mistaken close to have hidden the background.
  Seconds(0.5f);
  EXPECT_TRUE(dlg->canvGpBG->gameObject()->activeSelf());
  EXPECT_TRUE(dlg->isShowing());
  EXPECT_EQ(dlg->textMsgNoTitle->text, "Second");
  EXPECT_TRUE(dlg->buttonsClickable());
}

TEST_F(MessageDialog, ShopOpensOverTheScreenAndClosesThroughTheThreeHooks) {
  std::vector<std::string> hooks;
  kelvo::DataManager::Instance->playerData.ticketsfree = 5;
  kelvo::DataManager::Instance->playerData.ticketsbuy = 2;
  // The server answers the shop's probe.
  kelvo::DataManager::Instance->UserID = "77";
  // Answers within the call itself, so no frames are spent waiting for a server.
  kelvo::AppFrame::Get().CheckAliveServer = [](std::function<void(bool)> done) { done(true); };
  app->ShowShopDialog([&](bool on) { hooks.push_back(on ? "input:on" : "input:off"); },
                      [&](bool show) { hooks.push_back(show ? "overlay:show" : "overlay:hide"); },
                      [&] { hooks.push_back("startHidden"); });
  // Input goes off at once, while the overlay hook waits until the Shop scene is being brought in.
  EXPECT_EQ(hooks, (std::vector<std::string>{"input:off"}));
  ASSERT_TRUE(e.RunUntil([] { return engine::SceneManager::GetSceneByName("Shop") != nullptr; }, 1.0f));
  EXPECT_EQ(hooks, (std::vector<std::string>{"input:off", "overlay:hide"}));
  auto* shop = engine::GameObject::FindObjectOfType<kelvo::ShopDialog>();
  ASSERT_NE(shop, nullptr);
  ASSERT_TRUE(e.RunUntil([&] { return shop->IsInputOn(); }, 1.0f));
  // The counter shows free and bought tickets together: 5 + 2 = 7.
  EXPECT_EQ(shop->textTicket->text, "7");
  EXPECT_EQ(shop->textUserID->text, "ID: 77");
  ASSERT_TRUE(shop->buttonClose->Press());
  // The press brings the overlay back and announces the close in the same call; input:on comes
  // last, once the Shop scene is gone, so the screen below cannot be pressed during the closing
  // animation.
  EXPECT_EQ(hooks, (std::vector<std::string>{"input:off", "overlay:hide", "overlay:show", "startHidden"}));
  ASSERT_TRUE(e.RunUntil([] { return engine::SceneManager::GetSceneByName("Shop") == nullptr; }, 1.0f));
  EXPECT_EQ(hooks.back(), "input:on");
}

}  // namespace

namespace {

TEST_F(MessageDialog, RecordingIsNeverAvailableAndTheQuestionSetsTheSetting) {
  auto* dm = kelvo::DataManager::Instance;
  dm->FlagLanguage = 0;
  // False comes back immediately, with the question only just opened; the answer arrives later
  // through the buttons.
  EXPECT_FALSE(app->CheckRecordedAndConfirmRecording());
  e.Step(1.0f / 60.0f);
  EXPECT_EQ(dlg->textTitle->text, "Recording");
  EXPECT_EQ(dlg->textButton1->text, "Don't record");
  EXPECT_EQ(dlg->textButton2->text, "Record");
  TimeUntil([&] { return dlg->buttonsClickable(); });
  dlg->OnClickButton2();
  EXPECT_TRUE(dm->flagRec);
  EXPECT_FALSE(dm->flagRecDisp);
  // Lets the first question finish closing before the same dialog is asked to open again.
  Seconds(0.4f);
  app->ShareRecordingVideo();  // asks again: there is never a recording to share
  e.Step(1.0f / 60.0f);
  TimeUntil([&] { return dlg->buttonsClickable(); });
  // Button 1 is the refusal, so it must clear the flagRec that button 2 set above.
  dlg->OnClickButton1();
  EXPECT_FALSE(dm->flagRec);
}

}  // namespace
