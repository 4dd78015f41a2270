#pragma once
// The engine clock: scaled game time, real time, the fixed step and the frame counter.
// Game code reads time only from here; tests drive frames with an explicit dt.
#include <cstdint>

namespace engine {

struct TimeState {
  double time = 0.0;               // scaled seconds since start
  double unscaledTime = 0.0;       // real seconds since start
  double fixedTime = 0.0;          // scaled time of the last fixed step
  float deltaTime = 0.0f;          // scaled length of this frame
  float unscaledDeltaTime = 0.0f;  // real length of this frame
  float fixedDeltaTime = 0.02f;
  float timeScale = 1.0f;
  float maximumDeltaTime = 1.0f / 3.0f;  // a long hitch does not become a huge step
  int targetFrameRate = 60;
  int maxFixedStepsPerFrame = 8;
  uint64_t frameCount = 0;
  bool inFixedStep = false;
};

struct Time {
  static float time();
  static float unscaledTime();
  static float realtimeSinceStartup() { return unscaledTime(); }
  static double timeAsDouble();
  static double unscaledTimeAsDouble();
  // Inside FixedUpdate this is the fixed step length, as physics code expects.
  static float deltaTime();
  static float unscaledDeltaTime();
  static float fixedDeltaTime();
  static void SetFixedDeltaTime(float seconds);
  static float fixedTime();
  static float timeScale();
  static void SetTimeScale(float scale);
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);
  static int frameCount();
  static bool inFixedTimeStep();
};

}  // namespace engine
