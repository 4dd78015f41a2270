/*
 * Averages the frame rate over intervals and hides the object when the result is too low. Start
 * either hides it at once, because a setting or an earlier verdict says so, or resets the counters
 * and schedules the measuring. Update then stores one average per interval until there are
 * judgeCnt of them and Judge decides. The static ngFPS carries a bad verdict to instances that
 * start later.
 */
#include "game/physics/OnOffByFrameRate.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/time/Time.h"
#include "game/physics/CourseObjectJson.h"
#include "game/physics/PhysicsDataLink.h"

#include <algorithm>

namespace kelvo {

bool OnOffByFrameRate::ngFPS = false;

void OnOffByFrameRate::ResetMeasure() {
  m_accum = 0.0f;
  m_frames = 0;
  m_fps = 0.0f;
  m_timeleft = interval;
  listFPS.clear();
}

void OnOffByFrameRate::Start() {
  PhysicsDataLink& link = PhysicsDataLink::Get();
  if (*link.flagBGLowQuality || *link.flagEnergySaving) {
    ngFPS = true;
    gameObject()->SetActive(false);
    return;
  }
  if (ngFPS) {
    gameObject()->SetActive(false);
    return;
  }
  ResetMeasure();
  // Frames within the first interval after Start are left out of the measurement.
  Invoke(interval, [this] { calcStarted = true; });
}

void OnOffByFrameRate::Update() {
  if (!calcStarted) return;
  const float dt = engine::Time::deltaTime();
  if (dt <= 0.0f) return;
  m_timeleft -= dt;
  // At time scale 1, a frame of 0.05 s adds 20; the sum is divided by the frame count when the
  // interval ends.
  m_accum += engine::Time::timeScale() / dt;
  ++m_frames;
  if (m_timeleft <= 0.0f) {
    m_fps = m_accum / static_cast<float>(m_frames);
    m_accum = 0.0f;
    m_frames = 0;
    m_timeleft = interval;
    listFPS.push_back(m_fps);
    if (static_cast<int32_t>(listFPS.size()) >= judgeCnt) Judge();
  }
}

void OnOffByFrameRate::Judge() {
  float total = 0.0f, mn = 999.0f, mx = 0.0f;
  for (float f : listFPS) {
    total += f;
    mn = std::min(mn, f);
    mx = std::max(mx, f);
  }
  const float count = static_cast<float>(listFPS.size());
  // One lowest and one highest window are dropped (judgeCnt is at least 3).
  const float average = count > 2 ? (total - mn - mx) / (count - 2) : total / std::max(count, 1.0f);
  // Windows of 10, 20, 30 and 60 give (120 - 10 - 60) / 2 = 25, which passes a target of 20.
  if (average < targetFPS) {
    gameObject()->SetActive(false);
    ngFPS = true;
    if (auto& save = PhysicsDataLink::Get().SetAndSaveKeyBGLowQuality) save(true);
  } else {
    // Only the component is disabled: the scenery stays visible and the measuring ends.
    SetEnabled(false);
  }
}

void OnOffByFrameRate::SwitchOnOff(bool isOn) {
  gameObject()->SetActive(isOn);
  ResetMeasure();
}

void OnOffByFrameRate::SwitchAll(bool isOn) {
  for (OnOffByFrameRate* o : engine::GameObject::FindObjectsOfType<OnOffByFrameRate>(true)) o->SwitchOnOff(isOn);
}

void RegisterFrameRateComponents() {
  engine::ComponentRegistry::Register(
      "OnOffByFrameRate", [](engine::GameObject& g, const nlohmann::json& j) -> engine::Component* {
        auto* c = g.AddComponent<OnOffByFrameRate>();
        c->interval = jsonf::Float(j, "interval", c->interval);
        c->targetFPS = jsonf::Float(j, "targetFPS", c->targetFPS);
        // At least 3, so that a window is left after Judge drops two.
        c->judgeCnt = std::max(3, jsonf::Int(j, "judgeCnt", c->judgeCnt));
        c->m_timeleft = c->interval;
        return c;
      });
}

}  // namespace kelvo
