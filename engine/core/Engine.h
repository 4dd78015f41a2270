#pragma once
// The engine instance: world, scenes, clock, tasks, timed calls, tweens and the platform
// subsystems (physics, rendering, audio, network), and the one function that runs a frame.
#include "engine/base/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/time/Scheduler.h"
#include "engine/time/Task.h"
#include "engine/time/Time.h"
#include "engine/time/TimeHost.h"
#include "engine/tween/Tween.h"

#include <memory>
#include <vector>

namespace engine {

// A platform service that takes part in the frame. Every hook is optional.
class Subsystem {
 public:
  virtual ~Subsystem() = default;
  virtual void OnInput() {}                  // platform events → input state / pointer events
  virtual void OnPhysicsStep(float /*dt*/) {}  // one physics step, then its queued events
  virtual void OnRender() {}                 // draw the frame
  virtual void OnEndOfFrame() {}             // after end-of-frame waits (screen capture)
  virtual void OnFrameEnd() {}               // after destruction and scene progress
};

// While it lives, the engine is the current one of every layer below it: the owner that takes
// destroyed objects (base/), the host of the clock, timed calls and tasks (time/) and the
// tweens (tween/).
class Engine final : public ObjectOwner, public TimeHost {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine of this process (the most recently constructed one that is still alive).
  static Engine& Current();
  static bool HasCurrent();

  // Runs one frame of `dt` real seconds. The order:
  //  1. input: subsystems turn platform events into input state and pointer events;
  //  2. components created in an earlier frame get Start; then fixed steps while the
  //     accumulator holds a whole step (at most 8 per frame): FixedUpdate, fixed-step tasks,
  //     then one physics step of the current fixed length with its trigger/collision events;
  //  3. Update of components, then due timed calls, then due tasks;
  //  4. LateUpdate (cameras follow here);
  //  5. tweens (scaled and real-time);
  //  6. render, then end-of-frame tasks, then end-of-frame subsystem work (screen capture);
  //  7. deferred destruction, scene load/unload progress, frame counter + 1.
  // Objects, tasks and calls created during a pass first run in the next frame.
  void Step(float dt);
  void RunFrames(int frames, float dt);
  // Runs frames of dt until pred() holds or maxSeconds of game time pass; true if it held.
  bool RunUntil(const std::function<bool()>& pred, float maxSeconds, float dt = 1.0f / 60.0f);

  template <class T, class... A>
  T* AddSubsystem(A&&... args) {
    auto s = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = s.get();
    subsystems_.push_back(std::move(s));
    return raw;
  }
  template <class T>
  T* GetSubsystem() const {
    for (auto& s : subsystems_)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }

  World& world() { return world_; }
  SceneManager& scenes() { return scenes_; }
  TimeState& time() override { return time_; }
  Scheduler& scheduler() override { return scheduler_; }
  TaskRunner& tasks() override { return tasks_; }
  TweenManager& tweens() { return tweens_; }
  uint64_t frameSerial() const override { return world_.serial(); }
  bool inFrame() const { return inFrame_; }
  // Starts the fixed-step clock afresh: the next frame's time is the first of a new step, as
  // in a newly made engine. What a frame's fixed steps are depends on this phase, so code that
  // must play the same way in every process (a hole from its start) begins with it.
  void ResetFixedStepPhase() { accumulator_ = 0.0; }
  // Set by the application to leave its main loop.
  bool quitRequested = false;

 private:
  void TakeDestroyed(Object* object, float delaySeconds) override;
  static void MakeCurrent(Engine* engine);

  World world_;
  SceneManager scenes_;
  TimeState time_;
  Scheduler scheduler_;
  TaskRunner tasks_;
  TweenManager tweens_;
  std::vector<std::unique_ptr<Subsystem>> subsystems_;
  double accumulator_ = 0.0;
  bool inFrame_ = false;
  Engine* previous_ = nullptr;
};

}  // namespace engine
