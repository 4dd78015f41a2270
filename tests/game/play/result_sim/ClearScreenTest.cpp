// The clear screen of a real hole: stars popping in turn, the strokes, the buttons, "next".
#include <gtest/gtest.h>

#include "../sim/HoleFixture.h"
#include "game/play/ClearScreen.h"
#include "game/play/TextLabel.h"

namespace kelvo::test {
namespace {

class ClearHole : public HoleFixture {
 protected:
  engine::GameObject* Find(const std::string& path) const { return engine::GameObject::Find(path); }
  float StarScale(int i) const {
    engine::GameObject* s = Find("Canvas/SafeArea/Clear/Stars/Star" + std::to_string(i + 1));
    return s ? s->transform()->localScale().x : -1.0f;
  }
  bool Active(const std::string& path) const {
    engine::GameObject* g = Find(path);
    return g && g->activeInHierarchy();
  }
};

TEST_F(ClearHole, HoleInOneThreeStarsPopInTurnThenStrokesAndButtons) {
  Open(Options(1, StrokeThresholds{2, 3, 4, 8}));
  Sink();
  ASSERT_TRUE(WaitClear());
  ASSERT_TRUE(Active("Canvas/SafeArea/Clear"));
  engine::Transform* strokes = Find("Canvas/SafeArea/Clear")->transform()->Find("StrokesArea/TextClearStrokes");
  ASSERT_NE(strokes, nullptr);  // the area itself is still hidden
  EXPECT_EQ(strokes->gameObject()->GetComponent<TextLabel>()->text, "1");
  const float opened = engine::Time::time();
  auto runTo = [&](float t) { sim_->RunUntil([&] { return engine::Time::time() - opened >= t; }, 5.0f); };
  const float s2 = ClearScreen::kStageTwoAt;
  runTo(s2 + 0.11f);
  EXPECT_EQ(StarScale(0), 0.0f);
  runTo(s2 + 0.19f);
  EXPECT_GT(StarScale(0), 0.0f);
  EXPECT_EQ(StarScale(1), 0.0f);
  EXPECT_FALSE(Active("Canvas/SafeArea/Clear/StrokesArea"));
  runTo(s2 + 0.49f);
  EXPECT_GT(StarScale(1), 0.0f);
  EXPECT_EQ(StarScale(2), 0.0f);
  runTo(s2 + 0.77f);
  EXPECT_FALSE(Active("Canvas/SafeArea/Clear/StrokesArea"));  // its fade starts at 0.8 s
  runTo(s2 + 0.79f);
  EXPECT_GT(StarScale(2), 0.0f);
  runTo(s2 + 0.84f);
  EXPECT_TRUE(Active("Canvas/SafeArea/Clear/StrokesArea"));
  runTo(s2 + 3.0f);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(StarScale(i), 1.0f, 1e-4f);
  EXPECT_TRUE(Active("Canvas/SafeArea/Clear/Buttons/NextButton"));
}

TEST_F(ClearHole, NoStarsPopForAClearOverTheLimits) {
  Open(Options(1, StrokeThresholds{1, 1, 1, 8}));
  Tap();
  Sink();
  ASSERT_TRUE(WaitClear());
  Run(4.0f);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(StarScale(i), 0.0f);
  EXPECT_TRUE(Active("Canvas/SafeArea/Clear/StrokesArea"));
}

}  // namespace
}  // namespace kelvo::test
