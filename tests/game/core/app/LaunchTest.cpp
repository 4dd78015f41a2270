// A run as a new player starts it: first scene, base scene, title, then a hole from the title's
// button.
#include "AppFixture.h"
#include "game/audio/SoundManager.h"
#include "game/core/StartupInitializer.h"
#include "game/data/DataFolders.h"
#include "game/data/DataManager.h"
#include "game/dialogs/LevelSelectCellButton.h"
#include "game/dialogs/LevelSelectDialogController.h"
#include "game/scenes/Scenes.h"
#include "game/scenes/TitleScene.h"
#include "game/title/TitleController.h"

TEST_F(AppFixture, NewPlayerReachesAHoleThroughTheTitleButton) {
  kelvo::StartupInitializer::ResetForTest();
  kelvo::DataFolders::Set(kelvo::DataFolders::Defaults());  // the temporary data folder
  e.AddSubsystem<engine::AudioSystem>(true);
  kelvo::RegisterAllScenes();
  // The hole itself is not under test here: a stand-in "Game" scene.
  engine::SceneManager::Register("Game", [](engine::Scene&) { engine::GameObject::Create("GameRoot"); });
  kelvo::LaunchFirstScene();
  // No configuration host answers here: the title comes after the 21 waits of 0.3 s.
  ASSERT_TRUE(e.RunUntil([] { return engine::SceneManager::GetSceneByName("Title") != nullptr; }, 8.0f));
  EXPECT_LT(e.time().unscaledTime, 7.0);
  ASSERT_NE(kelvo::AppManager::Instance, nullptr);
  ASSERT_NE(kelvo::DataManager::Instance, nullptr);
  ASSERT_NE(kelvo::SoundManager::Instance, nullptr);
  EXPECT_EQ(engine::SceneManager::GetSceneByName("Init"), nullptr);
  kelvo::AppManager* app = kelvo::AppManager::Instance;
  ASSERT_TRUE(e.RunUntil([&] { return app->GetAlphaFadeCanvas() == 0.0f; }, 1.0f));
  EXPECT_EQ(kelvo::AppManager::currentGamePhase, kelvo::GamePhase::Title);
  Seconds(1.0f);
  EXPECT_TRUE(kelvo::SoundManager::Instance->audioSourceBGMTitle->isPlaying());

  auto* title = engine::GameObject::FindObjectOfType<kelvo::TitleController>();
  ASSERT_NE(title, nullptr);
  ASSERT_TRUE(title->buttonPlay->Press());
  // Play opens the level select; its highest open level is the one to play.
  kelvo::LevelSelectDialogController* levels = nullptr;
  ASSERT_TRUE(e.RunUntil([&] {
    levels = dynamic_cast<kelvo::LevelSelectDialogController*>(
        kelvo::DialogBaseController::FindIn(engine::SceneManager::GetSceneByName("LevelSelect")));
    return levels && levels->state() == kelvo::DialogBaseController::State::Open;
  }, 2.0f));
  kelvo::LevelSelectCellButton* cell = levels->CellOf(kelvo::DataManager::Instance->GetMaxOpenHoleNumber());
  ASSERT_NE(cell, nullptr);
  ASSERT_TRUE(cell->button->Press());
  ASSERT_TRUE(e.RunUntil([] { return engine::SceneManager::GetSceneByName("Game") != nullptr; }, 2.0f));
  EXPECT_EQ(kelvo::DataManager::Instance->currentHoleNumber, kelvo::DataManager::Instance->GetMaxOpenHoleNumber());
  Seconds(0.1f);
  EXPECT_EQ(engine::SceneManager::GetSceneByName("Title"), nullptr);
  EXPECT_FLOAT_EQ(app->GetAlphaFadeCanvas(), 1.0f);  // the hole fades in when it is ready
  app->FadeInScreen();
  Seconds(0.6f);
  EXPECT_FLOAT_EQ(app->GetAlphaFadeCanvas(), 0.0f);
}
