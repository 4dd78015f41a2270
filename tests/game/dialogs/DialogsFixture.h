#pragma once
// The real title with the real "LevelSelect" and "BallSelect" scenes on the engine test clock.
#include "TitleFixture.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game/dialogs/BallSelectCellButton.h"
#include "game/dialogs/BallSelectDialogController.h"
#include "game/scenes/DialogScenes.h"
#include "game/dialogs/LevelSelectCellButton.h"
#include "game/dialogs/LevelSelectDialogController.h"

namespace kelvo::test {

class DialogsFixture : public TitleFixture {
 protected:
  // Presses Play on the title and waits until the level select has popped up.
  LevelSelectDialogController* OpenLevelSelect() {
    EXPECT_TRUE(title->buttonPlay->Press());
    return WaitOpen<LevelSelectDialogController>(kLevelSelectSceneName);
  }
  // Loads the ball select over the screen the way the game screen does and waits until it is open.
  BallSelectDialogController* OpenBallSelect() {
    hidden = false;
    EXPECT_TRUE(engine::SceneManager::LoadSceneAsync(kBallSelectSceneName, engine::LoadSceneMode::Additive));
    EXPECT_TRUE(e.RunUntil([] { return engine::SceneManager::GetSceneByName(kBallSelectSceneName) != nullptr; }, 2.0f));
    auto* d = Find<BallSelectDialogController>(kBallSelectSceneName);
    if (!d) return nullptr;
    d->ShowDialog({}, {}, [this] {
      hidden = true;
      engine::SceneManager::UnloadSceneAsync(kBallSelectSceneName);
    });
    return WaitOpen<BallSelectDialogController>(kBallSelectSceneName);
  }
  template <class D>
  D* Find(const char* scene) {
    return dynamic_cast<D*>(DialogBaseController::FindIn(engine::SceneManager::GetSceneByName(scene)));
  }
  template <class D>
  D* WaitOpen(const char* scene) {
    if (!e.RunUntil([scene] { return engine::SceneManager::GetSceneByName(scene) != nullptr; }, 2.0f)) return nullptr;
    D* d = Find<D>(scene);
    if (!d || !e.RunUntil([d] { return d->state() == DialogBaseController::State::Open; }, 2.0f)) return nullptr;
    Seconds(0.1f);
    return d;
  }
  static std::string Text(UiText* t) { return t ? t->text : std::string("<none>"); }
  static bool Shown(engine::GameObject* g) { return g && g->activeInHierarchy(); }
  bool hidden = false;
};

}  // namespace kelvo::test
