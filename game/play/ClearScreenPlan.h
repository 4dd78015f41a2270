#pragma once
// The timed plan of the clear screen's second stage and the conditions of the extras around
// the end of a hole (skip level, where "next" leads). The screen plays the plan with tweens;
// keeping the times and decisions here makes the whole sequence visible in one place.
#include <cstdint>
#include <vector>

namespace kelvo::result_rules {

enum class ResultMode { Level, Mission, Course, Tournament, PastTournament };

struct ClearInputs {
  ResultMode mode = ResultMode::Level;
  bool missionCleared = true;  // mission mode only
  int32_t earnStars = 0;
  bool isBestStrokes = false;
  // Bonus gauge (shown for levels, course holes and past tournaments).
  int32_t gaugeValue = 0;
  int32_t gaugePlus = 0;
  bool lv100MessageDue = false;
  bool interstitialDue = false;
  bool ballRewardDue = false;  // hole-in-one or star-total ball still locked
};

struct ClearPlan {
  std::vector<float> starPops;       // start of each star's pop (0.31 s each)
  float strokesAreaFadeAt = -1.0f;   // start of the strokes area's 0.2 s fade; −1: not shown
  bool showGauge = false;
  float gaugeDelay = 0.0f;           // the delay handed to the gauge
  bool gaugeFull = false;
  float t = 0.0f;                    // the running delay after the gauge
  bool interstitial = false;         // still due after the checks
  bool nextButtonPulses = false;
  float clearButtonsAt = -1.0f;      // −1: revealed after the interstitial instead
  float lv100MessageAt = -1.0f;
  float sharePictureAt = 0.0f;
  float interstitialAt = -1.0f;
  bool rectangleAd = false;          // shown after the share picture (no ball dialog opened)
};

inline constexpr int32_t kGaugeMax = 34;

// The wait the gauge adds (its own timing: fade 0.1 s, pause 0.3 s, 0.05 s per point).
inline float GaugeWait(int32_t value, int32_t plus, bool& isFull) {
  isFull = value + plus >= kGaugeMax;
  if (isFull) return 0.1f + 2.0f * 0.3f + 0.05f * static_cast<float>(plus);
  if (plus == 0) return 0.1f;
  return 0.1f + 0.3f + 0.05f * static_cast<float>(plus);
}

inline ClearPlan PlanClearStageTwo(const ClearInputs& in) {
  ClearPlan p;
  const bool tm = in.mode == ResultMode::Tournament || in.mode == ResultMode::PastTournament;
  float t = 0.15f;
  if (!tm && in.mode != ResultMode::Mission) {
    for (int32_t i = 0; i < in.earnStars; ++i) p.starPops.push_back(0.15f + 0.3f * static_cast<float>(i));
    t = 0.15f + 0.3f * static_cast<float>(in.earnStars);
  }
  if (!tm) p.strokesAreaFadeAt = t - 0.25f;
  p.showGauge = in.mode == ResultMode::Level || in.mode == ResultMode::Course ||
                in.mode == ResultMode::PastTournament;
  if (p.showGauge) {
    p.gaugeDelay = t;
    t += GaugeWait(in.gaugeValue, in.gaugePlus, p.gaugeFull);
  }
  p.interstitial = in.interstitialDue && !p.gaugeFull && !in.lv100MessageDue && !in.ballRewardDue;
  p.nextButtonPulses = !p.gaugeFull;
  if (in.lv100MessageDue) {
    p.lv100MessageAt = t;
    p.clearButtonsAt = t + 2.0f;
  } else if (!p.interstitial) {
    p.clearButtonsAt = t;
  }
  p.sharePictureAt = t + 0.1f;
  p.rectangleAd = !in.ballRewardDue && !p.interstitial && !in.lv100MessageDue && !p.gaugeFull;
  if (p.interstitial) p.interstitialAt = t + 0.6f;
  p.t = t;
  return p;
}

// Skip level on the game-over and pause screens.
struct SkipInputs {
  bool isMission = false;
  bool isCourse = false;
  int32_t currentHole = 0;         // level number, or hole of the course
  int32_t maxOpenHole = 0;         // highest open level, or highest open hole of the course
  int32_t holesInCourse = 0;
  int32_t retryCount = 0;          // starts of this hole since launch
  bool rewardOn = true;
  bool rewardReady = false;
};

inline constexpr int32_t kFinalLevel = 1000;

inline bool IsSkipLevelOffered(const SkipInputs& s) {
  if (s.isMission) return false;
  if (s.isCourse) {
    if (s.currentHole != s.maxOpenHole || s.currentHole >= s.holesInCourse) return false;
  } else if (s.currentHole < 5 || s.currentHole != s.maxOpenHole || s.currentHole == kFinalLevel) {
    return false;
  }
  return s.retryCount >= 5 && s.rewardOn && s.rewardReady;
}

// Where "next" leads from a plain or mission level: the following level, or the title (0)
// past the final level.
inline int32_t NextLevelOrTitle(int32_t currentHole) {
  return currentHole + 1 > kFinalLevel ? 0 : currentHole + 1;
}

}  // namespace kelvo::result_rules
