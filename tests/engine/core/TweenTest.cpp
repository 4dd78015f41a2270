/*
 * Checks tweens by stepping the engine at 60 frames per second and reading the values they
 * produce, along with their completion, cancelling and ownership, and the easing curves on their
 * own.
 */
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

TEST(TweenTest, PingPongValueAtMiddleAndEnd) {
  Engine e;
  float v = -1;
  bool done = false;
  // Two plays of one second: 0 → 1, then back 1 → 0.
  Tweens::Value(0, 1, 1.0f, [&](float x) { v = x; }).SetLoops(2, LoopType::PingPong).OnComplete([&] {
    done = true;
  });
  e.RunFrames(30, 1.0f / 60.0f);
  EXPECT_NEAR(v, 0.5f, 1e-3);
  e.RunFrames(30, 1.0f / 60.0f);
  EXPECT_NEAR(v, 1.0f, 1e-3);
  e.RunFrames(30, 1.0f / 60.0f);
  EXPECT_NEAR(v, 0.5f, 1e-3);
  EXPECT_FALSE(done);
  e.RunFrames(30, 1.0f / 60.0f);
  EXPECT_NEAR(v, 0.0f, 1e-3);
  EXPECT_TRUE(done);
  // A finished tween is removed in the step that completes it.
  EXPECT_EQ(e.tweens().count(), 0u);
}

TEST(TweenTest, DelayEaseCancelAndOwner) {
  Engine e;
  auto* g = GameObject::Create("g");
  g->transform()->SetLocalPosition({1, 0, 0});
  Tweens::MoveLocal(g->transform(), {3, 0, 0}, 1.0f).SetDelay(0.5f);
  e.RunFrames(30, 1.0f / 60.0f);
  EXPECT_FLOAT_EQ(g->transform()->localPosition().x, 1.0f) << "still in its delay";
  // The delay took the first 0.5 s, so this is the middle of the move from 1 to 3.
  e.RunFrames(30, 1.0f / 60.0f);
  EXPECT_NEAR(g->transform()->localPosition().x, 2.0f, 1e-3);

  float back = 0;
  // Keeps the peak, because the curve comes back to 1 by the end and the last value would not show
  // the overshoot.
  Tweens::Value(0, 1, 1.0f, [&](float x) { back = std::max(back, x); }).SetEase(Ease::OutBack);
  e.RunFrames(60, 1.0f / 60.0f);
  EXPECT_GT(back, 1.0f) << "out-back overshoots";

  int ticks = 0;
  TweenHandle h = Tweens::Value(0, 1, 1.0f, [&](float) { ++ticks; });
  h.Cancel();
  Tweens::Scale(g->transform(), {2, 2, 2}, 1.0f);
  Object::Destroy(g);
  // Ten frames are far less than the one second both tweens last, so a count of zero means that
  // they were dropped, not that they finished.
  e.RunFrames(10, 1.0f / 60.0f);
  EXPECT_EQ(ticks, 0);
  EXPECT_EQ(e.tweens().count(), 0u);
}

TEST(TweenTest, EasesStartAtZeroAndEndAtOne) {
  for (Ease ease : {Ease::Linear, Ease::OutQuad, Ease::OutBack, Ease::OutBounce, Ease::InOutSine}) {
    EXPECT_FLOAT_EQ(Evaluate(ease, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(Evaluate(ease, 1.0f), 1.0f);
  }
  // 1 - (1 - 0.5)^2 = 0.75.
  EXPECT_NEAR(Evaluate(Ease::OutQuad, 0.5f), 0.75f, 1e-6);
}

}  // namespace
