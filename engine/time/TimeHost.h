#pragma once
// The running engine as the time services see it: its clock, timed calls and tasks, and the
// number of the frame being run. time/ sits below the engine (core/), so the static shorthands
// (Time::deltaTime(), Scheduler::After, task waits, handles) reach the engine through this; the
// engine names itself the current host while it runs.
#include "engine/time/Scheduler.h"
#include "engine/time/Task.h"
#include "engine/time/Time.h"

#include <cstdint>

namespace engine {

class TimeHost {
 public:
  // The current host; asserts that an engine runs.
  static TimeHost& Current();
  static bool HasCurrent();
  static void SetCurrent(TimeHost* host);

  virtual TimeState& time() = 0;
  virtual Scheduler& scheduler() = 0;
  virtual TaskRunner& tasks() = 0;
  // The frame being run (from 1); what is made during a frame first runs in the next one.
  virtual uint64_t frameSerial() const = 0;

 protected:
  ~TimeHost() = default;
};

}  // namespace engine
