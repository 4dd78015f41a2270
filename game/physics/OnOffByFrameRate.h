#pragma once
// Costly scenery measures the frame rate for a while after it is first shown; on a device
// too slow for it, it hides, marks the device slow for the rest of the run and switches the
// player's low-quality background setting on for later launches.
#include "engine/core/Component.h"

#include <vector>

namespace kelvo {

class OnOffByFrameRate : public engine::Component {
 public:
  float interval = 0.5f;
  float targetFPS = 20.0f;
  int32_t judgeCnt = 100;
  float m_accum = 0.0f;
  int32_t m_frames = 0;
  float m_timeleft = 0.5f;
  float m_fps = 0.0f;
  bool calcStarted = false;
  std::vector<float> listFPS;
  static bool ngFPS;

  void Start() override;
  void Update() override;
  // Shows or hides the object with fresh measuring values (the low-quality setting changed).
  void SwitchOnOff(bool isOn);
  // Every instance, active or not (for the settings screen).
  static void SwitchAll(bool isOn);

 private:
  void ResetMeasure();
  void Judge();
};

}  // namespace kelvo
