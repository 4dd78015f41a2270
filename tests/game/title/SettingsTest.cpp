// The settings dialog and the small dialogs opened from the title, over the real base and title
// scenes: every switch saved at once (and the frame rate and costly scenery following at once),
// erasing all data behind its confirm panel and delay, the language switch of every loaded
// text, the code field, the cannot-play choices and the hint view's place.
#include "TitleFixture.h"

#include "engine/core/Scene.h"
#include "engine/platform/OpenUrl.h"
#include "engine/store/PreferenceStore.h"
#include "engine/time/Time.h"
#include "engine/ui/InputField.h"
#include "game/base/DeploySettings.h"
#include "game/core/Identity.h"
#include "game/dialogs/InfoDialogControllers.h"
#include "game/dialogs/SettingDialogController.h"
#include "game/i18n/LanguageManager.h"
#include "game/physics/OnOffByFrameRate.h"
#include "game/ui/CommonWidgets.h"
#include "game/ui/TextLocalizerMulti.h"

namespace kelvo::test {
namespace {

class SettingsFixture : public TitleFixture {
 protected:
  void SetUp() override {
    TitleFixture::SetUp();
    engine::SetOpenUrlHook([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
  }
  void TearDown() override {
    engine::SetOpenUrlHook({});
    engine::Time::SetTargetFrameRate(60);
    TitleFixture::TearDown();
  }
  template <class Dialog>
  Dialog* Open(const char* scene, const std::function<void()>& press) {
    press();
    Dialog* d = nullptr;
    EXPECT_TRUE(e.RunUntil(
        [&] {
          engine::Scene* s = engine::SceneManager::GetSceneByName(scene);
          d = s ? dynamic_cast<Dialog*>(DialogBaseController::FindIn(s)) : nullptr;
          return d && d->state() == DialogBaseController::State::Open;
        },
        4.0f))
        << scene;
    return d;
  }
  SettingDialogController* OpenSettings() {
    OpenTitle();
    Seconds(1.2f);
    return Open<SettingDialogController>("Settings", [this] { title->OnClickSettings(); });
  }
  bool SceneLoaded(const char* name) const { return engine::SceneManager::GetSceneByName(name) != nullptr; }
  std::vector<std::string> opened;
};

// Each box shows its setting (the redo boxes the opposite of the stored "hide" and "no
// confirm" flags) and a tap saves the new value at once.
TEST_F(SettingsFixture, EachCheckBoxShowsItsSettingAndSavesATap) {
  struct Row {
    const char* name;
    CheckBox* SettingDialogController::*box;
    bool DataManager::*setting;
    bool inverted;
  };
  const Row rows[] = {
      {"video rewards", &SettingDialogController::checkboxVideoRewardAds, &DataManager::AdsRewardOn, false},
      {"redo button", &SettingDialogController::checkboxRedoButton, &DataManager::flagRedoButtonHide, true},
      {"redo confirmation", &SettingDialogController::checkboxConfirmationRedo, &DataManager::flagNoConfirmRedo, true},
      {"low quality", &SettingDialogController::checkboxBGLowQuality, &DataManager::flagBGLowQuality, false},
      {"energy saving", &SettingDialogController::checkboxEnergySaving, &DataManager::flagEnergySaving, false},
  };
  dm->flagRedoButtonHide = true;  // the redo-button box then shows unticked
  dm->flagBGLowQuality = false;
  SettingDialogController* s = OpenSettings();
  ASSERT_TRUE(s);
  EXPECT_FALSE(s->checkboxRedoButton->On);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    CheckBox* box = s->*r.box;
    ASSERT_TRUE(box);
    EXPECT_EQ(box->On, (dm->*r.setting) != r.inverted);
    const bool before = dm->*r.setting;
    engine::PointerEventData tap;
    box->OnPointerClick(tap);
    EXPECT_EQ(dm->*r.setting, !before);
    EXPECT_EQ(box->On, (dm->*r.setting) != r.inverted);
  }
  // Saved under their keys: a data manager reading the store sees the new values.
  EXPECT_FALSE(dm->flagRedoButtonHide);
  engine::GameObject::Destroy(dm->gameObject());
  e.Step(1 / 60.f);
  engine::GameObject::Create("DataManagerAgain")->AddComponent<DataManager>();
  ASSERT_TRUE(DataManager::Instance);
  EXPECT_FALSE(DataManager::Instance->flagRedoButtonHide);
  EXPECT_TRUE(DataManager::Instance->flagEnergySaving);
  EXPECT_TRUE(DataManager::Instance->flagBGLowQuality);
  // Recording has no recorder on this platform: its row stays hidden.
  EXPECT_FALSE(s->objRecRow->activeSelf());
}

TEST_F(SettingsFixture, EnergySavingAndLowQualityActAtOnce) {
  dm->flagEnergySaving = false;
  dm->flagBGLowQuality = false;
  // A costly piece of scenery in the loaded world.
  engine::GameObject* scenery = engine::GameObject::Create("CostlyScenery");
  scenery->AddComponent<OnOffByFrameRate>();
  SettingDialogController* s = OpenSettings();
  ASSERT_TRUE(s);
  engine::PointerEventData tap;
  s->checkboxEnergySaving->OnPointerClick(tap);
  EXPECT_EQ(engine::Time::targetFrameRate(), 30);
  s->checkboxBGLowQuality->OnPointerClick(tap);
  EXPECT_FALSE(scenery->activeSelf());
  s->checkboxEnergySaving->OnPointerClick(tap);
  EXPECT_EQ(engine::Time::targetFrameRate(), 60);
  s->checkboxBGLowQuality->OnPointerClick(tap);
  EXPECT_TRUE(scenery->activeSelf());
}

// Erasing: the panel asks; "No" keeps everything; "Yes" closes the panel and 0.8 s later the
// player is new, and the title shows a new player once the dialog has closed.
TEST_F(SettingsFixture, EraseWaitsForTheConfirmationAndItsDelay) {
  OpenLevels(80);
  dm->ClearLevel(0, 3, 2);
  SettingDialogController* s = OpenSettings();
  ASSERT_TRUE(s);
  s->OnClickDataInitialize();
  Seconds(0.6f);
  EXPECT_TRUE(s->isConfirmOpen());
  s->OnClickConfirmDataIntializeNo();
  Seconds(0.6f);
  EXPECT_FALSE(s->canvGpConfirm->gameObject()->activeSelf());
  EXPECT_EQ(dm->GetMaxOpenHoleNumber(), 80);

  s->OnClickDataInitialize();
  Seconds(0.6f);
  s->OnClickConfirmDataIntializeYes();
  EXPECT_FALSE(s->isConfirmOpen());
  Seconds(0.7f);
  EXPECT_EQ(dm->GetMaxOpenHoleNumber(), 80) << "erased before the delay";
  EXPECT_TRUE(s->isErasePending());
  Seconds(0.2f);
  EXPECT_EQ(dm->GetMaxOpenHoleNumber(), 1);
  EXPECT_EQ(dm->GetOpenFlagAndStars(0), -1);
  EXPECT_TRUE(dm->GetNowEndInitializeData());
  s->OnClickClose();
  ASSERT_TRUE(e.RunUntil([this] { return !SceneLoaded("Settings"); }, 3.0f));
  EXPECT_TRUE(title->objMissionLock->activeSelf());  // 1 level open: missions locked again
}

// A run that stops during the delay erases nothing; one that stops in the middle of the erase
// finishes it at the next start. Either nothing or everything, never half.
TEST_F(SettingsFixture, EraseSurvivesAStopDuringTheDelayOrHalfWay) {
  OpenLevels(30);
  dm->SavePlayerData();
  SettingDialogController* s = OpenSettings();
  ASSERT_TRUE(s);
  s->OnClickDataInitialize();
  Seconds(0.6f);
  s->OnClickConfirmDataIntializeYes();
  Seconds(0.4f);
  // Stopped here: the data is read again as the next start would.
  dm->playerData = PlayerData();
  dm->LoadData();
  EXPECT_EQ(dm->GetMaxOpenHoleNumber(), 30);
  EXPECT_TRUE(s->isErasePending());

  // Half way: the marker was written but the reset record was never saved.
  dm->store()->SetInt(DataManager::kKeyEraseInProgress, 1);
  dm->playerData = PlayerData();
  dm->LoadData();
  EXPECT_EQ(dm->GetMaxOpenHoleNumber(), 1);
  EXPECT_EQ(dm->store()->GetInt(DataManager::kKeyEraseInProgress, 0), 0);
  OpenLevels(5);
  dm->SavePlayerData();
  dm->playerData = PlayerData();
  dm->LoadData();  // the marker is gone: a later start changes nothing
  EXPECT_EQ(dm->GetMaxOpenHoleNumber(), 5);
}

// The language switch changes every localisable text of every loaded scene at once, hidden ones
// included, and the title asks for its rank and tournament texts again when the dialog closes.
TEST_F(SettingsFixture, LanguageSwitchChangesEveryLoadedText) {
  dm->SetAndSaveKeyLanguage(0);
  SettingDialogController* s = OpenSettings();
  ASSERT_TRUE(s);
  LanguageManager& lang = *app->langMng;
  auto everyTextIn = [&](int language) {
    int checked = 0;
    for (TextLocalizerMulti* t : engine::GameObject::FindObjectsOfType<TextLocalizerMulti>(true)) {
      if (t->sKey.empty()) continue;
      const UiText* label = t->GetComponent<UiText>();
      if (!label) continue;
      ++checked;
      EXPECT_EQ(label->text, ReplaceLineBreakMarks(lang.LocalizedString(t->sKey, language)))
          << t->gameObject()->Path();
    }
    return checked;
  };
  s->OnClickLanguageButton();
  Seconds(0.6f);
  ASSERT_TRUE(s->isLanguageOpen());
  s->OnClickEachLanguage(1);
  EXPECT_EQ(dm->FlagLanguage, 1);
  EXPECT_GT(everyTextIn(1), 20);
  EXPECT_EQ(s->textLanguageName->text, "日本語");
  // Changed again while the panel is still animating: nothing stays in the old language.
  s->OnClickEachLanguage(0);
  everyTextIn(0);
  s->OnClickEachLanguage(1);
  everyTextIn(1);
  s->OnClickLanguageDialogClose();
  Seconds(0.6f);
  s->OnClickClose();
  ASSERT_TRUE(e.RunUntil([this] { return !SceneLoaded("Settings"); }, 3.0f));
  EXPECT_EQ(dm->prevFlagLanguage, 1);  // the title saw the change and asked again
}

// The code field: shown for an unused pre-registration code; the code adds its tickets once;
// anything else gets the message and changes nothing.
TEST_F(SettingsFixture, CodeFieldTakesThePreRegistrationCodeOnce) {
  WebConfigData doc;
  doc.yoyakuCode = "KELVO2026";
  doc.yoyakuValue = 10;
  app->webConfig->webConfigData = doc;
  dm->playerData.ticketsfree = 5;
  SettingDialogController* s = OpenSettings();
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->objCodeArea->activeSelf());
  const std::string bad[] = {"kelvo2026", "12 34", "1234567890123456789012345678901234567890", "99999", "KELVO"};
  for (const std::string& typed : bad) {
    SCOPED_TRACE(typed);
    s->inputGiftID->SetTextWithoutNotify(typed);
    s->OnEndGiftIDEditing();
    Seconds(0.4f);  // the message fades in before its button takes a press
    EXPECT_EQ(Message(), app->GetLocalizedStr("Msg_InputValueError"));
    EXPECT_EQ(dm->GetNumOfTickets(), 5);
    app->commonMsgDlg->OnClickButton1();
    Seconds(0.6f);
    EXPECT_EQ(s->inputGiftID->text(), "");
  }
  s->inputGiftID->SetTextWithoutNotify("KELVO2026");
  s->OnEndGiftIDEditing();
  EXPECT_EQ(dm->GetNumOfTickets(), 15);
  Seconds(0.4f);
  app->commonMsgDlg->OnClickButton1();
  Seconds(0.6f);
  EXPECT_FALSE(s->objCodeArea->activeSelf());
}

TEST_F(SettingsFixture, CannotPlayChoicesAndPolicyPages) {
  OpenTitle();
  Seconds(1.2f);
  auto* d = Open<CannotPlayDialogController>("CannotPlay", [this] { title->ShowCannotPlay(); });
  ASSERT_TRUE(d);
  EXPECT_EQ(AppManager::currentGamePhase, GamePhase::CannotPlay);
  // The page about ads without personal data, in the player's language where there is one.
  DeploySettings pages = DeploySettings::Current();
  pages.policyPageURLs = {"http://p/en", "http://p/fr", "http://p/de", "http://p/es"};
  DeploySettings::SetCurrent(pages);
  const std::pair<int, const char*> byLanguage[] = {{0, "http://p/en"}, {1, "http://p/en"}, {2, "http://p/fr"},
                                                    {3, "http://p/de"}, {4, "http://p/es"}, {5, "http://p/en"},
                                                    {8, "http://p/en"}};
  for (auto [language, url] : byLanguage) EXPECT_EQ(CannotPlayDialogController::PolicyPageURL(language), url);
  dm->FlagLanguage = 3;
  d->OnClickMinimalConsentInfo();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "http://p/de");
  // "Shop": the dialog closes and the title opens the shop.
  d->OnClickShop();
  ASSERT_TRUE(e.RunUntil([this] { return SceneLoaded("Shop"); }, 3.0f));
  EXPECT_EQ(AppManager::currentGamePhase, GamePhase::Shop);
}

TEST(HintView, MarginsRoundHalvesToEven) {
  const glm::vec2 corners[4] = {{40.5f, 100.5f}, {40.5f, 801.5f}, {499.5f, 801.5f}, {499.5f, 100.5f}};
  const HintDialogController::Margins m = HintDialogController::MarginsFor(corners, 540, 960);
  EXPECT_EQ(m.left, 40);     // 40.5 -> 40
  EXPECT_EQ(m.top, 960 - 802);  // 801.5 -> 802
  EXPECT_EQ(m.right, 540 - 500);  // 499.5 -> 500
  EXPECT_EQ(m.bottom, 100);  // 100.5 -> 100
}

TEST_F(SettingsFixture, HintOpensThePageOnceShownAndHelpOpensFromSettings) {
  OpenTitle();
  Seconds(1.2f);
  auto* hint = Open<HintDialogController>("Hint", [this] { title->OnClickHint(); });
  ASSERT_TRUE(hint);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], DeploySettings::Current().hintPageURL);
  EXPECT_GT(hint->lastMargins.left, 0);
  hint->OnClickClose();
  ASSERT_TRUE(e.RunUntil([this] { return !SceneLoaded("Hint"); }, 3.0f));
  EXPECT_TRUE(title->IsInputOn());

  auto* s = Open<SettingDialogController>("Settings", [this] { title->OnClickSettings(); });
  ASSERT_TRUE(s);
  auto* help = Open<HelpDialogController>("Help", [s] { s->OnClickHelp(); });
  ASSERT_TRUE(help);
  EXPECT_FALSE(s->IsInputOn());
  help->OnClickClose();
  ASSERT_TRUE(e.RunUntil([this] { return !SceneLoaded("Help"); }, 3.0f));
  EXPECT_TRUE(s->IsInputOn());
}

}  // namespace
}  // namespace kelvo::test
