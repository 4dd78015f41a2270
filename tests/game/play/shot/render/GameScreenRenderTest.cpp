// The hole drawn in a hidden window under Xvfb: a real picture, and the stroke counter on it
// reads what the controller holds.
#include "../../sim/HoleFixture.h"

#include "engine/render/Input.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/EventSystem.h"
#include "game/play/TextLabel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace kelvo::test {
namespace {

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
      const int row = first.height - 1 - y;
      if (row < 0 || row >= first.height || x < 0 || x >= first.width) continue;
      if (std::memcmp(first.at(x, row), after.at(x, row), 3) != 0) ++changed;
    }
  EXPECT_GT(changed, 50) << "the digits were redrawn";
  if (const char* dir = std::getenv("KELVO_SCREENSHOT_DIR")) engine::WritePng(std::string(dir) + "/hole_after_tap.png", after);
}

}  // namespace
}  // namespace kelvo::test
