/*
 * Holds delayed calls in a flat list and, when RunDue is handed the two clocks and the frame
 * serial, runs those that have fallen due. Cancelling only flags an entry, and RunDue erases
 * flagged entries after its last callback, so a callback may add or cancel timers without
 * upsetting the pass.
 */
#include "engine/time/Scheduler.h"

#include "engine/base/Log.h"
#include "engine/time/TimeHost.h"

#include <algorithm>

namespace engine {

bool TimerHandle::IsPending() const {
  return id && TimeHost::HasCurrent() && TimeHost::Current().scheduler().IsPending(id);
}
void TimerHandle::Cancel() const {
  if (id && TimeHost::HasCurrent()) TimeHost::Current().scheduler().Cancel(id);
}

TimerHandle Scheduler::After(float seconds, std::function<void()> fn, TimerOptions options) {
  return TimeHost::Current().scheduler().Add(seconds, std::move(fn), options);
}

TimerHandle Scheduler::Add(float seconds, std::function<void()> fn, TimerOptions options) {
  const TimeState& t = TimeHost::Current().time();
  const double now = options.realtime ? t.unscaledTime : t.time;
  auto timer = std::make_unique<Timer>();
  timer->id = ++lastId_;
  // With the clock at 12.0, a delay of 0.5 falls due at 12.5; a negative delay counts as 0.
  timer->due = now + std::max(0.0f, seconds);
  timer->realtime = options.realtime;
  timer->owner = options.owner;
  timer->createdSerial = TimeHost::Current().frameSerial();
  timer->fn = std::move(fn);
  timers_.push_back(std::move(timer));
  return {lastId_};
}

void Scheduler::Cancel(uint64_t id) {
  for (auto& t : timers_)
    if (t->id == id) t->cancelled = true;
}

void Scheduler::CancelOwned(ObjectId owner) {
  for (auto& t : timers_)
    if (t->owner == owner) t->cancelled = true;
}

bool Scheduler::IsPending(uint64_t id) const {
  for (auto& t : timers_)
    if (t->id == id) return !t->cancelled;
  return false;
}

void Scheduler::RunDue(double time, double unscaledTime, uint64_t serial) {
  // Plain pointers stay good while callbacks add timers, since each Timer has its own allocation
  // and only the vector of owners grows.
  std::vector<Timer*> due;
  for (auto& t : timers_) {
    if (t->cancelled || t->createdSerial >= serial) continue;
    if ((t->realtime ? unscaledTime : time) + 1e-9 >= t->due) due.push_back(t.get());
  }
  // Stable, so calls with equal due times run in the order they were added.
  std::stable_sort(due.begin(), due.end(), [](const Timer* a, const Timer* b) { return a->due < b->due; });
  for (Timer* t : due) {
    if (t->cancelled) continue;  // cancelled by an earlier call of this pass
    // Flagged before the call, so inside fn the timer's own handle is no longer pending, and a
    // call that throws is not repeated.
    t->cancelled = true;
    if (t->owner.valid() && !Object::Resolve(t->owner)) continue;
    auto fn = std::move(t->fn);
    try {
      fn();
    } catch (const std::exception& e) {
      KLOG_ERROR("core", "timed call failed: {}", e.what());
    }
  }
  std::erase_if(timers_, [](const std::unique_ptr<Timer>& t) { return t->cancelled; });
}

}  // namespace engine
