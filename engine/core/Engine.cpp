/*
 * Drives the frame and ties the services to one current engine. Step advances the clocks, then
 * passes control through components, timed calls, tasks, tweens and subsystems in a fixed order,
 * with destruction near the end. Code elsewhere reaches the services through the current engine,
 * which construction sets and destruction hands back.
 */
#include "engine/core/Engine.h"

#include "engine/base/Assert.h"

#include <cmath>

namespace engine {
namespace {
Engine* gCurrent = nullptr;
}

void Engine::MakeCurrent(Engine* engine) {
  gCurrent = engine;
  ObjectOwner::SetCurrent(engine);
  TimeHost::SetCurrent(engine);
  TweenManager::SetCurrent(engine ? &engine->tweens_ : nullptr);
}

// previous_ is read before the switch. Engines therefore nest like a stack: with A, then B,
// destroying B makes A current again, so B has to go first.
Engine::Engine() : previous_(gCurrent) { MakeCurrent(this); }

Engine::~Engine() {
  // Objects go first, while the services they call into still exist.
  tasks_.StopAll();
  world_.DestroyAll();
  scenes_.Clear();
  tweens_.Clear();
  scheduler_.Clear();
  subsystems_.clear();
  MakeCurrent(previous_);
}

Engine& Engine::Current() {
  KELVO_ASSERT(gCurrent, "no engine exists; construct an engine::Engine first");
  return *gCurrent;
}

bool Engine::HasCurrent() { return gCurrent != nullptr; }

void Engine::TakeDestroyed(Object* object, float delaySeconds) {
  if (delaySeconds > 0.0f) {
    const ObjectId id = object->id();
    // The object may be gone before the delay ends, so the call keeps its id and resolves it only
    // when due.
    scheduler_.Add(delaySeconds, [id] { Object::Destroy(Object::Resolve(id)); });
    return;
  }
  world_.RequestDestroy(object);
}

void Engine::Step(float dt) {
  inFrame_ = true;
  TimeState& t = time_;
  world_.SetSerial(t.frameCount + 1);
  t.unscaledDeltaTime = dt;
  t.unscaledTime += dt;
  t.deltaTime = std::min(dt, t.maximumDeltaTime) * t.timeScale;
  t.time += t.deltaTime;

  // 1. input
  for (auto& s : subsystems_) s->OnInput();

  // 2. starts, then fixed steps
  world_.RunPendingStarts(world_.serial());
  accumulator_ += t.deltaTime;
  int steps = 0;
  // Rounding can leave the sum just short of a step: 0.01999995 still counts as 0.02. The tiny
  // negative remainder this leaves is reset to 0 below.
  const double eps = 1e-7;
  while (t.timeScale > 0.0f && accumulator_ + eps >= t.fixedDeltaTime &&
         steps < t.maxFixedStepsPerFrame) {
    const float fixedDt = t.fixedDeltaTime;  // a step may change the length of the next one
    t.inFixedStep = true;
    t.fixedTime += fixedDt;
    world_.CallFixedUpdate();
    tasks_.Resume(TaskRunner::Phase::Fixed);
    for (auto& s : subsystems_) s->OnPhysicsStep(fixedDt);
    t.inFixedStep = false;
    accumulator_ -= fixedDt;
    ++steps;
  }
  // Drops whole steps that did not fit but keeps the fraction. With a limit of 8 and steps of
  // 0.02, 0.21 leaves 0.05 after the loop, and about 0.01 is carried over.
  if (steps == t.maxFixedStepsPerFrame && accumulator_ >= t.fixedDeltaTime)
    accumulator_ = std::fmod(accumulator_, static_cast<double>(t.fixedDeltaTime));
  if (accumulator_ < 0) accumulator_ = 0;

  // 3. update, timed calls, tasks
  world_.CallUpdate();
  scheduler_.RunDue(t.time, t.unscaledTime, world_.serial());
  tasks_.Resume(TaskRunner::Phase::Update);

  // 4. late update
  world_.CallLateUpdate();

  // 5. tweens
  tweens_.Update(t.deltaTime, t.unscaledDeltaTime);

  // 6. render, end of frame
  for (auto& s : subsystems_) s->OnRender();
  tasks_.Resume(TaskRunner::Phase::EndOfFrame);
  for (auto& s : subsystems_) s->OnEndOfFrame();

  // 7. destruction, scene progress, frame counter
  world_.FlushDestroyed();
  scenes_.Process();
  world_.FlushDestroyed();
  for (auto& s : subsystems_) s->OnFrameEnd();
  ++t.frameCount;
  inFrame_ = false;
}

void Engine::RunFrames(int frames, float dt) {
  for (int i = 0; i < frames && !quitRequested; ++i) Step(dt);
}

// pred is tested before the limit, so success in the last frame counts and a pred that already
// holds runs no frame. The limit uses unscaled time, so it also expires while timeScale is 0.
bool Engine::RunUntil(const std::function<bool()>& pred, float maxSeconds, float dt) {
  const double end = time_.unscaledTime + maxSeconds;
  while (!pred()) {
    if (time_.unscaledTime >= end || quitRequested) return false;
    Step(dt);
  }
  return true;
}

}  // namespace engine
