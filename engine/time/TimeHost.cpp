/*
 * Keeps one non-owning pointer to the current host; Current() asserts that it is set, and
 * HasCurrent() lets handles check first.
 */
#include "engine/time/TimeHost.h"

#include "engine/base/Assert.h"

namespace engine {
namespace {
TimeHost* gHost = nullptr;
}

TimeHost& TimeHost::Current() {
  KELVO_ASSERT(gHost, "no engine exists; construct an engine::Engine first");
  return *gHost;
}
bool TimeHost::HasCurrent() { return gHost != nullptr; }
void TimeHost::SetCurrent(TimeHost* host) { gHost = host; }

}  // namespace engine
