/*
 * Feeds the frame-rate check with frames of chosen lengths and looks at whether the scenery stays
 * active. The verdict is shared through the static ngFPS, so one slow result also affects scenery
 * created later; the fixture clears it before each test.
 */
#include "BallFixture.h"

using namespace btest;
using namespace kelvo;

namespace {
// Frames of one length until `windows` more windows have been measured.
void RunWindows(Engine& e, OnOffByFrameRate* o, int windows, float fps) {
  // Counts from the windows already present. A verdict disables the component or hides its object
  // and the list stops growing, so the loop checks both as well.
  const size_t target = o->listFPS.size() + static_cast<size_t>(windows);
  for (int i = 0; i < 100000 && o->listFPS.size() < target && o->enabled() && o->gameObject()->activeSelf(); ++i)
    e.Step(1.0f / fps);
}
}  // namespace

TEST_F(BallTest, SlowDeviceHidesTheSceneryAndSavesLowQuality) {
  bool saved = false;
  PhysicsDataLink::Get().SetAndSaveKeyBGLowQuality = [&](bool on) { saved = on; };
  auto* g = GameObject::Create("Scenery");
  auto* o = g->AddComponent<OnOffByFrameRate>();
  engine.Step(1.0f / 30);
  // The 0.5 s wait before measuring.
  for (int i = 0; i < 15; ++i) engine.Step(1.0f / 30);
  ASSERT_TRUE(o->calcStarted);
  RunWindows(engine, o, 1, 30);
  RunWindows(engine, o, 98, 19);
  // Ninety-nine windows give no verdict yet; the hundredth does. Without the highest and lowest,
  // 98 windows of 19 remain.
  ASSERT_EQ(o->listFPS.size(), 99u);
  EXPECT_NEAR(o->listFPS[0], 30.0f, 0.01f);
  RunWindows(engine, o, 1, 10);
  // Trimmed average (30 and 10 dropped) is 19, below 20.
  EXPECT_FALSE(g->activeSelf());
  EXPECT_TRUE(OnOffByFrameRate::ngFPS);
  EXPECT_TRUE(saved);
  // Later scenery hides at once.
  auto* g2 = GameObject::Create("Scenery2");
  g2->AddComponent<OnOffByFrameRate>();
  engine.Step(1.0f / 30);
  EXPECT_FALSE(g2->activeSelf());
}

TEST_F(BallTest, FastDeviceKeepsTheSceneryAndStopsMeasuring) {
  auto* g = GameObject::Create("Scenery");
  auto* o = g->AddComponent<OnOffByFrameRate>();
  // Five windows are enough for a verdict here, well within the 200 frames.
  o->judgeCnt = 5;
  for (int i = 0; i < 200 && o->enabled(); ++i) engine.Step(1.0f / 60);
  EXPECT_FALSE(o->enabled());
  EXPECT_TRUE(g->activeSelf());
  EXPECT_FALSE(OnOffByFrameRate::ngFPS);
}

TEST_F(BallTest, LowQualitySettingHidesAtStartAndSwitchingBackMeasuresAfresh) {
  *PhysicsDataLink::Get().flagBGLowQuality = true;
  auto* g = GameObject::Create("Scenery");
  auto* o = g->AddComponent<OnOffByFrameRate>();
  engine.Step(1.0f / 60);
  EXPECT_FALSE(g->activeSelf());
  EXPECT_TRUE(OnOffByFrameRate::ngFPS);
  // Planted values, so that an empty list proves the reset.
  o->listFPS = {1, 2};
  OnOffByFrameRate::SwitchAll(true);
  EXPECT_TRUE(g->activeSelf());
  EXPECT_TRUE(o->listFPS.empty());
  EXPECT_FLOAT_EQ(o->m_timeleft, o->interval);
  // One second is longer than the 0.5 s wait, so measuring would have begun by now.
  engine.RunFrames(60, 1.0f / 60);
  EXPECT_FALSE(o->calcStarted);  // it hid at its start: no measuring
}
