/*
 * Answers clock queries and applies settings on the TimeState of the current TimeHost, so a host
 * must be set before a call. During a fixed step time() and deltaTime() report the fixed clock
 * instead of the frame's.
 */
#include "engine/time/Time.h"

#include "engine/time/TimeHost.h"

namespace engine {
namespace {
TimeState& T() { return TimeHost::Current().time(); }
}  // namespace

float Time::time() { return static_cast<float>(T().inFixedStep ? T().fixedTime : T().time); }
float Time::unscaledTime() { return static_cast<float>(T().unscaledTime); }
double Time::timeAsDouble() { return T().time; }
double Time::unscaledTimeAsDouble() { return T().unscaledTime; }
float Time::deltaTime() { return T().inFixedStep ? T().fixedDeltaTime : T().deltaTime; }
float Time::unscaledDeltaTime() { return T().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return T().fixedDeltaTime; }
// Zero, negative and NaN lengths fail the test and leave the old step in place.
void Time::SetFixedDeltaTime(float s) {
  if (s > 0.0f) T().fixedDeltaTime = s;
}
float Time::fixedTime() { return static_cast<float>(T().fixedTime); }
float Time::timeScale() { return T().timeScale; }
// A negative scale is stored as 0.
void Time::SetTimeScale(float s) { T().timeScale = s < 0.0f ? 0.0f : s; }
int Time::targetFrameRate() { return T().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { T().targetFrameRate = fps; }
int Time::frameCount() { return static_cast<int>(T().frameCount); }
bool Time::inFixedTimeStep() { return T().inFixedStep; }

}  // namespace engine
