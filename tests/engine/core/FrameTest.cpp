/*
 * Checks what one engine step runs, and in which order: component hooks, fixed steps, timers,
 * tweens, subsystem callbacks and deferred destruction. Each test builds an Engine and its
 * objects, drives them with Step or RunFrames at a chosen frame length, then compares the outcome.
 * Order is observed through gLog: the fixture points it at its own vector, Recorder and
 * PhysicsProbe append to it, and tests clear it between phases so that a comparison covers one
 * phase only. Tests about amounts count fixed steps or callbacks instead.
 */
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// Set only while a FrameTest runs. The engine is a local of the test body, so it is gone before
// TearDown resets this pointer, and hooks that run during its teardown still find a live vector.
std::vector<std::string>* gLog = nullptr;

struct Recorder : Component {
  std::string tag;
  explicit Recorder(std::string t) : tag(std::move(t)) {}
  void Awake() override { gLog->push_back(tag + ".Awake"); }
  void OnEnable() override { gLog->push_back(tag + ".OnEnable"); }
  void Start() override { gLog->push_back(tag + ".Start"); }
  void FixedUpdate() override { gLog->push_back(tag + ".FixedUpdate"); }
  void Update() override { gLog->push_back(tag + ".Update"); }
  void LateUpdate() override { gLog->push_back(tag + ".LateUpdate"); }
  void OnDisable() override { gLog->push_back(tag + ".OnDisable"); }
  void OnDestroy() override { gLog->push_back(tag + ".OnDestroy"); }
};

struct PhysicsProbe : Subsystem {
  void OnInput() override { gLog->push_back("input"); }
  void OnPhysicsStep(float) override { gLog->push_back("physics"); }
  void OnRender() override { gLog->push_back("render"); }
  void OnEndOfFrame() override { gLog->push_back("endOfFrame"); }
};

struct CountFixed : Component {
  int n = 0;
  void FixedUpdate() override { ++n; }
};

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override { gLog = &log; }
  void TearDown() override { gLog = nullptr; }
  std::vector<std::string> log;
};

TEST_F(FrameTest, HooksRunInFrameOrder) {
  Engine e;
  e.AddSubsystem<PhysicsProbe>();
  Time::SetFixedDeltaTime(1.0f / 60.0f);  // exactly one fixed step per frame
  auto* g = GameObject::Create("a");
  g->AddComponent<Recorder>("a");
  // Awake and OnEnable run inside AddComponent, before any frame; Start waits for the next Step.
  EXPECT_EQ(log, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  log.clear();
  // Zero delays fall due in the very next step, which shows where timers (after Update) and tweens
  // (after LateUpdate) sit in the frame.
  e.scheduler().Add(0.0f, [&] { log.push_back("timer"); });
  e.tweens();
  Tweens::DelayedCall(0.0f, [&] { log.push_back("tween"); });
  e.Step(1.0f / 60.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"input", "a.Start", "a.FixedUpdate", "physics", "a.Update",
                                           "timer", "a.LateUpdate", "tween", "render", "endOfFrame"}));
  log.clear();
  Object::Destroy(g);
  EXPECT_TRUE(log.empty()) << "destruction waits for the end of the frame";
  e.Step(1.0f / 60.0f);
  // log.size() - 2 is unsigned and would wrap on a shorter log, so this check has to end the test
  // first.
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2], "a.OnDisable");
  EXPECT_EQ(log.back(), "a.OnDestroy");
}

TEST_F(FrameTest, ComponentsAddedDuringAFrameStartInTheNext) {
  Engine e;
  struct Spawner : Component {
    bool done = false;
    void Update() override {
      // Spawns once; otherwise each further frame would create another b.
      if (done) return;
      done = true;
      GameObject::Create("b")->AddComponent<Recorder>("b");
    }
  };
  GameObject::Create("s")->AddComponent<Spawner>();
  e.Step(1.0f / 60.0f);
  // b gets no LateUpdate in this frame, although that phase comes after the Update that created
  // it: its frame hooks begin only with its Start.
  EXPECT_EQ(log, (std::vector<std::string>{"b.Awake", "b.OnEnable"}));
  log.clear();
  e.Step(1.0f / 60.0f);
  // Only the first entry is compared, because this test sets no fixed step length and so does not
  // pin how many FixedUpdate calls follow.
  EXPECT_EQ(log.front(), "b.Start");
}

TEST_F(FrameTest, StartsAndHooksFollowCreationOrderWhateverTheOrderOfWaking) {
  Engine e;
  Time::SetFixedDeltaTime(1.0f / 60.0f);
  std::vector<GameObject*> g;
  for (const char* n : {"a", "b", "c"}) {
    g.push_back(GameObject::Create(n));
    // Deactivated before the components are added, so Awake is held back until SetActive(true);
    // the empty log below depends on this order.
    g.back()->SetActive(false);
    g.back()->AddComponent<Component>();  // a behaviour without hooks beside each
    g.back()->AddComponent<Recorder>(n);
  }
  e.Step(1.0f / 60.0f);
  EXPECT_TRUE(log.empty());
  // Woken as c, then a, to show that frame order comes from creation and not from activation. The
  // clear drops the Awake and OnEnable entries this causes.
  g[2]->SetActive(true);
  g[0]->SetActive(true);
  log.clear();
  e.Step(1.0f / 60.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"a.Start", "c.Start", "a.FixedUpdate", "c.FixedUpdate", "a.Update",
                                           "c.Update", "a.LateUpdate", "c.LateUpdate"}));
  // Off and on again: no second Start; b, woken last, still runs between a and c.
  g[0]->SetActive(false);
  e.Step(1.0f / 60.0f);
  g[0]->SetActive(true);
  g[1]->SetActive(true);
  log.clear();
  e.Step(1.0f / 60.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"b.Start", "a.FixedUpdate", "b.FixedUpdate", "c.FixedUpdate", "a.Update",
                                           "b.Update", "c.Update", "a.LateUpdate", "b.LateUpdate", "c.LateUpdate"}));
}

TEST_F(FrameTest, AStartWakesALaterBehaviourForThisFrameAndAnEarlierOneForTheNext) {
  Engine e;
  Time::SetFixedDeltaTime(1.0f / 60.0f);
  struct Waker : Recorder {
    using Recorder::Recorder;
    std::vector<GameObject*> wake;
    // Switches other objects on while the engine is still going through the pending Starts. The
    // base Start runs first so that w.Start is logged before the wake-ups it causes.
    void Start() override {
      Recorder::Start();
      for (GameObject* o : wake) o->SetActive(true);
    }
  };
  auto inactive = [](const char* n) {
    GameObject* o = GameObject::Create(n);
    o->SetActive(false);
    o->AddComponent<Recorder>(n);
    return o;
  };
  // The outcome depends on the creation order early, w, late: when w starts, the pass over pending
  // Starts is already beyond early's place but has yet to reach late.
  GameObject* early = inactive("early");
  auto* w = GameObject::Create("w")->AddComponent<Waker>("w");
  GameObject* late = inactive("late");
  w->wake = {early, late};
  log.clear();
  e.Step(1.0f / 60.0f);
  // early is awake but has neither Start nor FixedUpdate here; its FixedUpdate would stand before
  // w's. Only a prefix is compared, so the log must hold at least seven entries.
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 7),
            (std::vector<std::string>{"w.Start", "early.Awake", "early.OnEnable", "late.Awake", "late.OnEnable",
                                      "late.Start", "w.FixedUpdate"}));
  log.clear();
  e.Step(1.0f / 60.0f);
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 4),
            (std::vector<std::string>{"early.Start", "early.FixedUpdate", "w.FixedUpdate", "late.FixedUpdate"}));
}

TEST_F(FrameTest, FixedStepCountsFollowTheStepLength) {
  // Expected steps are time divided by step length: 1 / 0.02 = 50 and 1 / 0.008 = 125. The mixed
  // case takes 0.5 / 0.02 = 25 and 0.5 / 0.008 = 62.5, counted as 62. The tolerance of one below
  // allows for rounding and for leftover time that does not fill a step.
  struct Case {
    float first, second;
    int expected;
  };
  // One second at 60 frames per second; the step length changes after half a second.
  for (Case c : {Case{0.02f, 0.02f, 50}, Case{0.008f, 0.008f, 125}, Case{0.02f, 0.008f, 25 + 62}}) {
    Engine e;
    auto* counter = GameObject::Create("c")->AddComponent<CountFixed>();
    Time::SetFixedDeltaTime(c.first);
    for (int f = 0; f < 60; ++f) {
      if (f == 30) Time::SetFixedDeltaTime(c.second);
      e.Step(1.0f / 60.0f);
    }
    // The first frame's Start precedes its steps, so every step is counted.
    EXPECT_NEAR(counter->n, c.expected, 1) << c.first << " then " << c.second;
  }
}

TEST_F(FrameTest, AtMostEightFixedStepsPerFrame) {
  Engine e;
  auto* counter = GameObject::Create("c")->AddComponent<CountFixed>();
  Time::SetFixedDeltaTime(0.008f);
  // Without the limit 0.3 / 0.008 would make 37 whole steps due in this one frame.
  e.Step(0.3f);
  EXPECT_EQ(counter->n, 8);
}

TEST_F(FrameTest, TimeScaleZeroStopsScaledTimeButNotRealTime) {
  Engine e;
  auto* counter = GameObject::Create("c")->AddComponent<CountFixed>();
  bool scaledFired = false, realFired = false;
  float realTweenValue = 0, scaledTweenValue = 0;
  Scheduler::After(0.5f, [&] { scaledFired = true; });
  // The leading true puts this timer on real time, so it goes on while the time scale is zero.
  Scheduler::After(0.5f, [&] { realFired = true; }, TimerOptions{true, {}});
  Tweens::Value(0, 1, 1.0f, [&](float v) { realTweenValue = v; }).SetRealtime();
  Tweens::Value(0, 1, 1.0f, [&](float v) { scaledTweenValue = v; });
  Time::SetTimeScale(0.0f);
  e.RunFrames(60, 1.0f / 60.0f);
  EXPECT_EQ(counter->n, 0);
  EXPECT_FALSE(scaledFired);
  EXPECT_TRUE(realFired);
  EXPECT_NEAR(realTweenValue, 1.0f, 1e-4);
  EXPECT_EQ(scaledTweenValue, 0.0f);
  EXPECT_EQ(Time::time(), 0.0f);
  Time::SetTimeScale(1.0f);
  // The scaled timer still needs its full 0.5 s, since none of it elapsed while time stood still.
  // 31 frames give about 0.517 s, one frame more than needed, so rounding cannot leave it short.
  e.RunFrames(31, 1.0f / 60.0f);
  EXPECT_TRUE(scaledFired);
  EXPECT_GT(counter->n, 0);
}

TEST_F(FrameTest, CancelledTimerNeverRunsAndOwnedTimerDiesWithOwner) {
  Engine e;
  int runs = 0;
  TimerHandle h = Scheduler::After(0.1f, [&] { ++runs; });
  EXPECT_TRUE(h.IsPending());
  h.Cancel();
  auto* owner = GameObject::Create("o")->AddComponent<CountFixed>();
  // Invoke ties the timer to the component, so destroying the object before 0.1 s has passed drops
  // it. The 30 frames below cover 0.5 s, long enough for either callback to have shown up.
  owner->Invoke(0.1f, [&] { ++runs; });
  Object::Destroy(owner->gameObject());
  e.RunFrames(30, 1.0f / 60.0f);
  EXPECT_EQ(runs, 0);
  EXPECT_FALSE(h.IsPending());
}

TEST_F(FrameTest, RefReadsNullAfterDestroy) {
  Engine e;
  auto* g = GameObject::Create("g");
  auto* child = GameObject::Create("child", g->transform());
  auto* comp = child->AddComponent<CountFixed>();
  Ref<GameObject> rg(g);
  Ref<CountFixed> rc(comp);
  EXPECT_EQ(rg.Get(), g);
  EXPECT_EQ(rc.Get(), comp);
  Object::Destroy(g);
  // No Step has run yet: a Ref reads null from the moment Destroy is called, both for the object
  // and for a component on its child.
  EXPECT_FALSE(rg);
  EXPECT_FALSE(rc) << "components go with their object";
  e.Step(1.0f / 60.0f);
  EXPECT_FALSE(rg);
  // A new object may reuse the slot; the old handle must still read null.
  auto* again = GameObject::Create("again");
  EXPECT_FALSE(rg);
  EXPECT_NE(Ref<GameObject>(again).Get(), nullptr);
  EXPECT_EQ(GameObject::Find("child"), nullptr);
}

TEST_F(FrameTest, DeactivationCallsOnDisableAndReactivationOnEnable) {
  Engine e;
  auto* parent = GameObject::Create("p");
  auto* child = GameObject::Create("c", parent->transform());
  child->AddComponent<Recorder>("c");
  log.clear();
  // Only the parent's own flag changes, yet the child's hooks run, and they run within the call,
  // as this test never steps the engine.
  parent->SetActive(false);
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_EQ(log, (std::vector<std::string>{"c.OnDisable"}));
  log.clear();
  parent->SetActive(true);
  // Awake is not repeated; it belongs to the first activation only.
  EXPECT_EQ(log, (std::vector<std::string>{"c.OnEnable"}));
  EXPECT_EQ(GameObject::Find("p/c"), child);
}

}  // namespace
