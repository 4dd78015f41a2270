// The clear screen drawn in a hidden 1080 x 1920 window under Xvfb: the stars and the buttons
// on the settled screen, the reward ball seen in 3D through the ball dialog's window, and the
// level-100 message. With KELVO_SCREENSHOT_DIR set, the frames are written there as PNG.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../../sim/HoleFixture.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Input.h"
#include "engine/render/Renderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/play/ClearScreen.h"

namespace kelvo::test {
namespace {

class ClearDrawn : public HoleFixture {
 protected:
  void SetUp() override {
    HoleFixture::SetUp();
    std::string why;
    if (!engine::Renderer::DisplayAvailable(&why)) GTEST_SKIP() << "no display: " << why;
    engine::Input::Reset();
  }
  void OpenDrawn(int level) {
    SimOptions so = Options(level, StrokeThresholds{2, 3, 4, 8});
    so.frameSeconds = 1.0f / 30.0f;  // fewer drawn frames; the screen's timing is the same
    Open(so);
    engine::WindowOptions o;
    o.hidden = true;
    o.width = 1080;
    o.height = 1920;
    renderer_ = sim_->engine().AddSubsystem<engine::Renderer>(o);
    ASSERT_TRUE(renderer_->ok()) << renderer_->error();
    sim_->engine().AddSubsystem<engine::EventSystem>();
  }
  ClearScreen* screen() const {
    engine::GameObject* g = engine::GameObject::Find("Canvas/SafeArea/ResultScreens");
    return g ? g->GetComponent<ClearScreen>() : nullptr;
  }
  float StageTwo() {
    Sink();
    EXPECT_TRUE(WaitClear());
    EXPECT_TRUE(sim_->RunUntil([&] { return screen()->stageTwoStarted(); }, 5.0f));
    return engine::Time::time();
  }
  engine::Bitmap Shot(const std::string& name) {
    sim_->StepFrame();
    engine::Bitmap img;
    EXPECT_TRUE(renderer_->ReadScreen(img));
    if (const char* dir = std::getenv("KELVO_SCREENSHOT_DIR")) engine::WritePng(std::string(dir) + "/" + name, img);
    return img;
  }
  // The colour drawn at the centre of a widget.
  static glm::ivec3 ColourAt(const engine::Bitmap& img, const std::string& path) {
    engine::GameObject* g = engine::GameObject::Find(path);
    EXPECT_TRUE(g) << path;
    if (!g) return {};
    const glm::vec2 c = g->GetComponent<engine::RectTransform>()->screenRect().center();
    const uint8_t* p = img.at(int(c.x), img.height - 1 - int(c.y));
    return {p[0], p[1], p[2]};
  }
  engine::Renderer* renderer_ = nullptr;
};

TEST_F(ClearDrawn, SettledScreenShowsGoldStarsAndAGreenNextButton) {
  OpenDrawn(1);
  const float s2 = StageTwo();
  sim_->RunUntil([&] { return engine::Time::time() - s2 >= 0.5f; }, 2.0f);
  Shot("clear_mid_sequence.png");
  Run(3.0f);
  const engine::Bitmap settled = Shot("clear_settled.png");
  const glm::ivec3 star = ColourAt(settled, "Canvas/SafeArea/Clear/Stars/Star2");
  EXPECT_GT(star.r, 200);
  EXPECT_GT(star.g, 150);
  EXPECT_LT(star.b, 120);
  const glm::ivec3 next = ColourAt(settled, "Canvas/SafeArea/Clear/Buttons/NextButton");
  EXPECT_GT(next.g, next.r + 40);
  EXPECT_GT(next.g, next.b + 40);
}

TEST_F(ClearDrawn, BallDialogShowsTheRewardBallThroughItsWindow) {
  OpenDrawn(8);  // level 8's hole-in-one ball is still locked
  StageTwo();
  ASSERT_TRUE(sim_->RunUntil([&] { return screen()->isBallDialogOpen(); }, 5.0f));
  Run(0.5f);  // the dialog's fade
  const engine::Bitmap withBall = Shot("clear_ball_dialog.png");
  engine::GameObject* display = engine::GameObject::Find("BallGetDisplay");
  ASSERT_TRUE(display);
  display->SetActive(false);
  const engine::Bitmap without = Shot("clear_ball_dialog_no_ball.png");
  display->SetActive(true);
  const glm::ivec3 a = ColourAt(withBall, "Canvas/SafeArea/BallGet/BallWindow");
  const glm::ivec3 b = ColourAt(without, "Canvas/SafeArea/BallGet/BallWindow");
  EXPECT_GT(std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b), 30) << "the ball is drawn in the window";
}

TEST_F(ClearDrawn, LevelHundredMessageOverTheClearScreen) {
  OpenDrawn(1);
  Sink();
  ASSERT_TRUE(WaitClear());
  gc()->isShowLv100ClearMsg = true;  // as after the first clear of level 100
  ASSERT_TRUE(sim_->RunUntil([&] { return screen()->stageTwoStarted(); }, 5.0f));
  Run(5.0f);
  const engine::Bitmap img = Shot("clear_level100.png");
  EXPECT_TRUE(engine::GameObject::Find("Canvas/SafeArea/Lv100ClearMsg/GiftArea"));
  EXPECT_FALSE(engine::GameObject::Find("Canvas/SafeArea/Lv100ClearMsg/Thanks"));
  const glm::ivec3 review = ColourAt(img, "Canvas/SafeArea/Lv100ClearMsg/ReviewButton");
  EXPECT_GT(review.r, review.b + 60);  // the orange review button is on top
}

}  // namespace
}  // namespace kelvo::test
