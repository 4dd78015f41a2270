// The hole drawn in a hidden window under Xvfb: a real picture, and the stroke counter on it
// reads what the controller holds.
#include "../../sim/HoleFixture.h"

#include "engine/render/Input.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/EventSystem.h"
#include "game/play/TextLabel.h"
#include "game/play/UIShotController.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace kelvo::test {
namespace {

// Draws a hole through a renderer with a hidden window and checks the pixels against the game
// state. The fixture opens the hole first, because Open creates the simulator to which the
// renderer and the event system are then added. One test plays through the controller, the other
// through queued pointer events, and Shot advances one frame before it reads the picture back.
// Without a display the set-up skips, so the test bodies do not run.
class GameScreen : public HoleFixture {
 protected:
  void SetUp() override {
    HoleFixture::SetUp();
    std::string why;
    if (!engine::Renderer::DisplayAvailable(&why)) GTEST_SKIP() << "no display: " << why;
    engine::Input::Reset();
    Open(Options(1, {2, 3, 4, 5}));
    engine::WindowOptions o;
    o.hidden = true;
    renderer_ = sim_->engine().AddSubsystem<engine::Renderer>(o);
    ASSERT_TRUE(renderer_->ok()) << renderer_->error();
    sim_->engine().AddSubsystem<engine::EventSystem>();
  }
  engine::Bitmap Shot() {
    sim_->StepFrame();
    engine::Bitmap img;
    EXPECT_TRUE(renderer_->ReadScreen(img));
    return img;
  }
  engine::Renderer* renderer_ = nullptr;
};

TEST_F(GameScreen, DrawsTheHoleAndTheStrokeCounterReadsTheController) {
  const engine::Bitmap first = Shot();
  EXPECT_EQ(first.width, engine::Screen::width());
  EXPECT_GT(first.CountColours(), 200) << "the hole, its sky and the screen's widgets";
  engine::GameObject* counter = engine::GameObject::Find("Canvas/SafeArea/Header/TextStrokes");
  ASSERT_TRUE(counter);
  auto* label = counter->GetComponent<TextLabel>();
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text, "0");
  Tap();
  EXPECT_EQ(gc()->currentStrokes, 1);
  EXPECT_EQ(label->text, std::to_string(gc()->currentStrokes));
  // The counter's region changed on screen with it.
  const engine::Bitmap after = Shot();
  const engine::UIRect r = counter->GetComponent<engine::RectTransform>()->screenRect();
  int changed = 0;
  for (int y = int(r.y); y < int(r.y + r.height); ++y)
    for (int x = int(r.x); x < int(r.x + r.width); ++x) {
      // The rectangle counts y from the bottom and the bitmap counts rows from the top, so y = 0
      // is row height - 1. Parts of the rectangle outside the picture are skipped.
      const int row = first.height - 1 - y;
      if (row < 0 || row >= first.height || x < 0 || x >= first.width) continue;
      if (std::memcmp(first.at(x, row), after.at(x, row), 3) != 0) ++changed;
    }
  EXPECT_GT(changed, 50) << "the digits were redrawn";
  if (const char* dir = std::getenv("KELVO_SCREENSHOT_DIR")) engine::WritePng(std::string(dir) + "/hole_after_tap.png", after);
}

TEST_F(GameScreen, DraggingGrowsTheArrowAboveTheBall) {
  Run(1.5f);  // the fade-in
  engine::GameObject* input = engine::GameObject::Find("Canvas/SafeArea/ShotInput");
  ASSERT_TRUE(input);
  const glm::vec2 tee(input->transform()->position());
  const glm::vec2 at{270, 300};
  engine::Input::QueuePointer(engine::PointerEventType::Down, -1, at);
  sim_->StepFrame();
  for (int i = 1; i <= 10; ++i) {
    // Ten moves of 12 pixels take the pointer from y = 300 to y = 180, with a frame after each.
    // The pointer id stays -1 from press to release, so the events form one drag.
    engine::Input::QueuePointer(engine::PointerEventType::Move, -1, at - glm::vec2(0, 12.0f * float(i)));
    sim_->StepFrame();
  }
  // The pointer is still held down here, so the picture shows the aim before the stroke.
  const engine::Bitmap img = Shot();
  if (const char* dir = std::getenv("KELVO_SCREENSHOT_DIR")) engine::WritePng(std::string(dir) + "/hole_aiming.png", img);
  // 120 pixels = 240 units: the arrow stands about 350 pixels tall above the ball, in amber.
  const uint8_t* p = img.at(int(tee.x), img.height - 1 - int(tee.y + 150));
  EXPECT_GT(p[0], 200);
  EXPECT_GT(p[1], 150);
  EXPECT_LT(p[2], 120);
  EXPECT_NEAR(gc()->shotController()->CalcShotPower(), 12.0f, 1e-3);
  // Releasing at the last dragged position, (270, 180), plays the stroke.
  engine::Input::QueuePointer(engine::PointerEventType::Up, -1, at - glm::vec2(0, 120));
  sim_->StepFrame();
  EXPECT_EQ(gc()->currentStrokes, 1);
}

}  // namespace
}  // namespace kelvo::test
