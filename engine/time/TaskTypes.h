#pragma once
// Handles of cooperative tasks and timed calls (see Task.h and Scheduler.h).
#include <cstdint>

namespace engine {

class Task;

struct TaskHandle {
  uint64_t id = 0;
  bool valid() const { return id != 0; }
  bool IsRunning() const;
  void Stop() const;
};

struct TimerHandle {
  uint64_t id = 0;
  bool valid() const { return id != 0; }
  bool IsPending() const;
  void Cancel() const;
};

}  // namespace engine
