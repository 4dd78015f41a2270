// The level select and the ball select opened from the game screen of a real hole: a level
// chosen there reloads the game on that level; a ball chosen there is put on the tee.
#include "GameOverFixture.h"
#include "game/dialogs/BallSelectCellButton.h"
#include "game/dialogs/BallSelectDialogController.h"
#include "game/scenes/DialogScenes.h"
#include "game/dialogs/LevelSelectCellButton.h"
#include "game/dialogs/LevelSelectDialogController.h"

namespace kelvo::test {
namespace {

constexpr StrokeThresholds kLimits{1, 1, 2, 2};

class HoleDialogs : public GameOverHole {
 protected:
  // Waits in two stages of at most 120 calls of 1/60 s each: first until the scene holds a dialog
  // of type D, then until that dialog reaches Open. The cast leaves d null for another type, and a
  // timeout in either stage returns null, so callers must check the result.
  template <class D>
  D* WaitOpen(const char* scene) {
    D* d = nullptr;
    for (int i = 0; i < 120 && !d; ++i) {
      RealSeconds(1 / 60.f);
      d = dynamic_cast<D*>(OpenDialog(scene));
    }
    for (int i = 0; i < 120 && d && d->state() != DialogBaseController::State::Open; ++i) RealSeconds(1 / 60.f);
    return d && d->state() == DialogBaseController::State::Open ? d : nullptr;
  }
};

TEST_F(HoleDialogs, ALevelChosenFromTheGameScreenReloadsTheGameOnIt) {
  RegisterDialogScenes();
  Open(Options(3, kLimits));
  OpenLevelsUpTo(5);
  // The id is kept rather than the pointer, because the reload replaces the controller and a new
  // one could sit at the same address.
  const engine::ObjectId before = gc()->id();
  gc()->OnClickLevelSelect();
  auto* d = WaitOpen<LevelSelectDialogController>(kLevelSelectSceneName);
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(TouchesOn());
  // Levels are open up to 5, so this click must neither close the dialog nor start a reload.
  d->CellOf(6)->OnClick();  // locked
  RealSeconds(0.3f);
  EXPECT_EQ(d->state(), DialogBaseController::State::Open);
  ASSERT_TRUE(d->CellOf(2)->button->Press());
  // gc() can be null between the old scene and the new one, so it is tested before its id is read.
  ASSERT_TRUE(sim_->RunUntil([&] { return gc() && gc()->id() != before; }, 5.0f));
  RealSeconds(1.0f);
  EXPECT_EQ(dm()->currentHoleNumber, 2);
  EXPECT_FALSE(dm()->flagGoGame);
  EXPECT_FALSE(engine::SceneManager::GetSceneByName(kLevelSelectSceneName));
}

TEST_F(HoleDialogs, ABallChosenFromTheGameScreenIsPutOnTheTee) {
  RegisterDialogScenes();
  Open(Options(3, kLimits));
  dm()->AddNewBall(7);
  ASSERT_NE(ball(), nullptr);
  EXPECT_EQ(ball()->gameObject()->name, "Ball01");
  gc()->OnClickBallSelect();
  auto* d = WaitOpen<BallSelectDialogController>(kBallSelectSceneName);
  ASSERT_NE(d, nullptr);
  // Cells count from 0, so index 6 is ball 7, which was added above.
  ASSERT_TRUE(d->cells()[6]->button->Press());
  RealSeconds(1.5f);
  EXPECT_FALSE(engine::SceneManager::GetSceneByName(kBallSelectSceneName));
  ASSERT_NE(ball(), nullptr);
  EXPECT_EQ(ball()->gameObject()->name, "Ball07");
  EXPECT_TRUE(TouchesOn());
  EXPECT_TRUE(WaitAccepting()) << "the hole goes on with the new ball";
}

}  // namespace
}  // namespace kelvo::test
