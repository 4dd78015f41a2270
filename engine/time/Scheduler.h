#pragma once
// Delayed calls with cancellable handles. A call made during a frame runs at the earliest in
// the next frame; a call whose owner is destroyed never runs.
#include "engine/base/Object.h"
#include "engine/time/TaskTypes.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine {

struct TimerOptions {
  bool realtime = false;
  ObjectId owner;  // invalid: no owner
};

class Scheduler {
 public:
  // Shorthand for the running engine's scheduler().Add(...).
  static TimerHandle After(float seconds, std::function<void()> fn, TimerOptions options = {});

  TimerHandle Add(float seconds, std::function<void()> fn, TimerOptions options = {});
  void Cancel(uint64_t id);
  void CancelOwned(ObjectId owner);
  bool IsPending(uint64_t id) const;
  size_t count() const { return timers_.size(); }

  // Runs the calls that are due, in the order they fall due.
  void RunDue(double time, double unscaledTime, uint64_t serial);
  void Clear() { timers_.clear(); }

 private:
  struct Timer {
    uint64_t id;
    double due;
    bool realtime;
    ObjectId owner;
    uint64_t createdSerial;
    std::function<void()> fn;
    bool cancelled = false;
  };
  std::vector<std::unique_ptr<Timer>> timers_;
  uint64_t lastId_ = 0;
};

}  // namespace engine
