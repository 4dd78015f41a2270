/*
 * Adjusts cameras, canvases and anchored panels to the pixel size and safe area that
 * engine::Screen reports. The two camera components compute once, in Awake. The canvas and panel
 * components remember the Screen version they last handled and redo their work from Update when it
 * differs.
 */
#include "game/ui/ScreenAdaptation.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"

#include <algorithm>

namespace kelvo {

// Ratios here are height over width, so a larger one is a taller screen. With the 16:9 base
// (0.5625) a 1024 x 768 screen gives 0.75, k is 1.33 and a field of view of 60 becomes 80. The
// value is multiplied in place, so a second run would widen it again.
void CameraAdjustFieldOfViewAspect::Awake() {
  auto* cam = GetComponent<engine::Camera>();
  if (!cam || BaseAspectWidth <= 0) return;
  const float baseRatio = BaseAspectHeight / BaseAspectWidth;
  const float screenRatio = float(engine::Screen::height()) / float(engine::Screen::width());
  if (baseRatio < screenRatio) {
    const float k = screenRatio / baseRatio * kkk;
    if (k > 1) cam->fieldOfView *= k;
  }
}

void CameraAspectFixed::Awake() {
  auto* cam = GetComponent<engine::Camera>();
  if (!cam || y_aspect <= 0 || x_aspect <= 0) return;
  // r is the screen's aspect over the wanted one: 1080 x 2400 against 9:16 gives 0.45 / 0.5625 =
  // 0.8, so the view starts at 0.1 and is 0.8 high. From 1 up it fills the screen.
  const float r = (float(engine::Screen::width()) / float(engine::Screen::height())) / (x_aspect / y_aspect);
  cam->rect = {0, r < 1 ? (1 - r) / 2 : 0, 1, std::min(r, 1.0f)};
}

void CanvasScreenAutoFix::Awake() {
  // Recorded before the early returns; otherwise Update would call Awake every frame on an object
  // without a scaler.
  screenVersion_ = engine::Screen::version();
  auto* scaler = GetComponent<engine::CanvasScaler>();
  if (!scaler) return;
  const float ratio = float(engine::Screen::width()) / float(engine::Screen::height());
  const float match = ratio < 0.5625f ? 0.0f : 1.0f;
  if (scaler->matchWidthOrHeight == match) return;
  scaler->matchWidthOrHeight = match;
  // The canvas and everything on it take the new scale now, not at the next layout pass.
  for (engine::RectTransform* rt : gameObject()->GetComponentsInChildren<engine::RectTransform>(true)) rt->Apply();
}

void CanvasScreenAutoFix::Update() {
  if (engine::Screen::version() != screenVersion_) Awake();
}

void SetCanvasBounds::Start() {
  Invoke(0, [this] { Apply(); });  // one frame later, when the canvas has its size
}

void SetCanvasBounds::Update() {
  // Version 0 means Apply has not run yet; the test leaves the first fit to the delayed call from
  // Start.
  if (screenVersion_ != 0 && engine::Screen::version() != screenVersion_) Apply();
}

void SetCanvasBounds::Apply() {
  screenVersion_ = engine::Screen::version();
  engine::RectTransform* p = panel.Get();
  if (!p) return;
  const engine::ScreenRect safe = engine::Screen::safeArea();
  const float w = float(engine::Screen::width()), h = float(engine::Screen::height());
  p->SetAnchors({safe.x / w, safe.y / h}, {(safe.x + safe.width) / w, (safe.y + safe.height) / h});
}

void CenterInSafeArea::Update() {
  if (engine::Screen::version() != screenVersion_) Apply();
}

void CenterInSafeArea::Apply() {
  screenVersion_ = engine::Screen::version();
  auto* rt = GetComponent<engine::RectTransform>();
  if (!rt) return;
  const engine::ScreenRect safe = engine::Screen::safeArea();
  const float w = float(engine::Screen::width()), h = float(engine::Screen::height());
  const glm::vec2 centre{(safe.x + safe.width * 0.5f) / w, (safe.y + safe.height * 0.5f) / h};
  rt->anchorMin = rt->anchorMax = centre;
  rt->Apply();
}

}  // namespace kelvo
