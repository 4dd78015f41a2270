// Course mode through the real "Game" scene and the real course scenes: the hole chosen among
// the scene's nine, its tee, sign, camera and thresholds; the cup-in's progress and bonus; the
// energy-saving variant; a course hole that cannot be set up.
#include "HoleFixture.h"

#include "engine/core/Scene.h"
#include "game/physics/HoleInfo.h"
#include "game/play/GameCamera.h"
#include "game/play/TextLabel.h"

namespace kelvo::test {
namespace {

class CourseMode : public HoleFixture {
 protected:
  SimOptions CourseOptions(int course, int hole) const {
    SimOptions o;
    o.dataDir = dataDir_;
    o.courseNumber = course;
    o.courseHole = hole;
    return o;
  }
  static HoleInfo* Info(int hole) {
    engine::Scene* s = engine::SceneManager::GetSceneByName("C1");
    if (!s) return nullptr;
    for (engine::GameObject* root : s->GetRootGameObjects())
      if (auto* h = root->GetComponent<HoleInfo>(); h && h->holeNumber == hole) return h;
    return nullptr;
  }
};

TEST_F(CourseMode, TheChosenHoleOfTheCourseSceneIsPlayedTheOthersStandStill) {
  Open(CourseOptions(1, 3));
  GameController* g = gc();
  HoleInfo* info = Info(3);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(g->currentHoleInfo.Get(), info->gameObject());
  EXPECT_EQ(g->sceneOfCourse, "C1");
  EXPECT_EQ(engine::SceneManager::GetActiveScene(), engine::SceneManager::GetSceneByName("C1"));
  // The ball is on hole 3's tee, under the hole's root.
  ASSERT_NE(ball(), nullptr);
  EXPECT_EQ(ball()->transform()->parent(), info->transform());
  EXPECT_LT(glm::distance(ball()->transform()->position(), g->objBallStartPoint->transform()->position()), 0.5f);
  EXPECT_EQ(g->textLevel->text, "1-3");
  // Thresholds from the course hole's row, the attempt counted under the course-mode key.
  StrokeThresholds want{0, 0, 0, 0};
  dm()->GetStarsStrokesForCourse(want);
  EXPECT_EQ(g->stars, want);
  EXPECT_EQ(dm()->GetRetryCount(500103), 1);
  // The course camera stands at hole 3's pivot; the other holes keep their look, poles hidden.
  ASSERT_NE(g->courseCamera.Get(), nullptr);
  EXPECT_LT(glm::distance(g->courseCamera->transform()->position(), info->tfCourseCameraPivot->transform()->position()),
            1e-3f);
  EXPECT_TRUE(info->objPole->activeSelf());
  HoleInfo* other = Info(5);
  ASSERT_NE(other, nullptr);
  EXPECT_TRUE(other->gameObject()->activeSelf());
  EXPECT_FALSE(other->objPole->activeSelf());
}

TEST_F(CourseMode, CupInKeepsTheHoleOpensTheNextAndCountsTheBonus) {
  Open(CourseOptions(1, 3));
  GameController* g = gc();
  ASSERT_EQ(dm()->GetCourseOpenFlagAndStars(1, 4), -2);
  g->currentStrokes = g->stars[0];
  g->CupIn();
  EXPECT_EQ(g->earnStars, 3);
  EXPECT_EQ(dm()->GetCourseOpenFlagAndStars(1, 3), 3);
  EXPECT_EQ(dm()->GetCourseStrokes(1, 3), g->stars[0]);
  EXPECT_EQ(dm()->GetCourseOpenFlagAndStars(1, 4), -1);
  EXPECT_EQ(g->bonusGagePlusValue, (g->stars[3] - g->stars[0]) * 2 + 2);  // a first clear
  EXPECT_EQ(dm()->GetTotalStarsInCourse(1), 3);
  EXPECT_TRUE(WaitClear());
}

TEST_F(CourseMode, EnergySavingSwitchesTheSceneryAndTheOtherHolesOff) {
  sim_ = std::make_unique<HoleSimulator>(CourseOptions(1, 2));
  std::string error;
  ASSERT_TRUE(sim_->Setup(&error)) << error;
  dm()->flagEnergySaving = true;  // before the course scene loads on the first frames
  ASSERT_TRUE(WaitAccepting());
  engine::Scene* s = engine::SceneManager::GetSceneByName("C1");
  ASSERT_NE(s, nullptr);
  for (engine::GameObject* root : s->GetRootGameObjects()) {
    if (root->name == "World") {
      EXPECT_FALSE(root->activeSelf());
    }
    if (auto* h = root->GetComponent<HoleInfo>()) {
      EXPECT_EQ(root->activeSelf(), h->holeNumber == 2) << root->name;
    }
  }
}

TEST_F(CourseMode, AHoleTheSceneDoesNotHaveEndsTheSetUpAndLeavesTheCourse) {
  sim_ = std::make_unique<HoleSimulator>(CourseOptions(1, 12));
  std::string error;
  ASSERT_TRUE(sim_->Setup(&error)) << error;
  EXPECT_FALSE(WaitAccepting(3.0f));
  EXPECT_EQ(gc()->ball.Get(), nullptr);
  // The player is sent back (without the application frame here only the selection shows it).
  EXPECT_FALSE(dm()->isCourse);
  EXPECT_EQ(dm()->currentCourseNumber, 0);
}

}  // namespace
}  // namespace kelvo::test
