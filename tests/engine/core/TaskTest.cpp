/*
 * Checks coroutine tasks that a component owns: when they run, what they can wait for and what
 * ends them. StartCoroutine runs a task up to its first wait, and stepping the engine resumes it
 * whenever that wait is over.
 */
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct Host : Component {};

// Never ends by itself; its owner has to stop it. It counts before it waits, so the value is one
// more than the frames it has lived through: 1 at the start, 4 after three frames. The counter
// must outlive the task.
Task CountFrames(int* counter) {
  for (;;) {
    ++*counter;
    co_await NextFrame();
  }
}

TEST(TaskTest, TaskStopsWhenItsOwnerIsDestroyed) {
  Engine e;
  auto* host = GameObject::Create("h")->AddComponent<Host>();
  int n = 0;
  TaskHandle h = host->StartCoroutine(CountFrames(&n));
  EXPECT_EQ(n, 1) << "a task runs at once until its first wait";
  e.RunFrames(3, 1.0f / 60.0f);
  EXPECT_EQ(n, 4);
  Object::Destroy(host->gameObject());
  e.RunFrames(3, 1.0f / 60.0f);
  EXPECT_EQ(n, 4);
  EXPECT_FALSE(h.IsRunning());
  EXPECT_EQ(e.tasks().count(), 0u);
}

TEST(TaskTest, TaskStopsWhenItsObjectIsDeactivated) {
  Engine e;
  auto* host = GameObject::Create("h")->AddComponent<Host>();
  int n = 0;
  host->StartCoroutine(CountFrames(&n));
  host->gameObject()->SetActive(false);
  e.RunFrames(3, 1.0f / 60.0f);
  EXPECT_EQ(n, 1);
}

TEST(TaskTest, WaitsOnScaledRealPredicateChildAndFuture) {
  Engine e;
  auto* host = GameObject::Create("h")->AddComponent<Host>();
  std::vector<std::string> steps;
  bool flag = false;
  Future<int> answer;
  // A coroutine lambda reaches its captures through the closure object, so child and flow are
  // named locals that outlive the tasks made from them.
  auto child = [&]() -> Task {
    co_await Seconds(0.1f);
    steps.push_back("child");
  };
  auto flow = [&]() -> Task {
    co_await Seconds(0.5f);
    steps.push_back("scaled@" + std::to_string(static_cast<int>(Time::time() * 100 + 0.5f)));
    co_await RealSeconds(0.25f);
    steps.push_back("real");
    co_await Until([&] { return flag; });
    steps.push_back("until");
    co_await child();
    steps.push_back("after child");
    int v = co_await answer;
    steps.push_back("answer " + std::to_string(v));
  };
  host->StartCoroutine(flow());
  // 29 frames make about 0.483 s, just short of the 0.5 s wait; the 30th completes it.
  e.RunFrames(29, 1.0f / 60.0f);
  EXPECT_TRUE(steps.empty());
  e.RunFrames(1, 1.0f / 60.0f);
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0], "scaled@50");
  Time::SetTimeScale(0.0f);  // real-time waits go on
  // 16 frames make about 0.267 s of real time, enough for the 0.25 s wait although scaled time
  // stands still.
  e.RunFrames(16, 1.0f / 60.0f);
  ASSERT_EQ(steps.size(), 2u);
  Time::SetTimeScale(1.0f);
  flag = true;
  e.RunFrames(2, 1.0f / 60.0f);
  EXPECT_EQ(steps.size(), 3u);
  // The child needs 0.1 s, about 6 frames. The parent resumes after it and then stays on the
  // future until Set is called.
  e.RunFrames(10, 1.0f / 60.0f);
  ASSERT_EQ(steps.size(), 5u);
  EXPECT_EQ(steps[3], "child");
  answer.Set(42);
  e.RunFrames(2, 1.0f / 60.0f);
  ASSERT_EQ(steps.size(), 6u);
  EXPECT_EQ(steps[5], "answer 42");
}

TEST(TaskTest, EndOfFrameResumesAfterRender) {
  Engine e;
  struct R : Subsystem {
    std::vector<std::string>* log;
    void OnRender() override { log->push_back("render"); }
  };
  std::vector<std::string> log;
  // The pointer has no initial value, so it must be set before the first Step calls OnRender.
  e.AddSubsystem<R>()->log = &log;
  auto* host = GameObject::Create("h")->AddComponent<Host>();
  auto flow = [&]() -> Task {
    co_await EndOfFrame();
    log.push_back("eof");
  };
  host->StartCoroutine(flow());
  e.Step(1.0f / 60.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"render", "eof"}));
}

}  // namespace
