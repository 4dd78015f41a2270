/*
 * Turns a downward drag into the power of a stroke. Pressing records the start point and clears
 * the power, dragging recomputes it and redraws the arrow, and lifting hands it to the game
 * controller if it is above zero. The power is kept as a distance in reference units and divided
 * by kUnitsPerPower wherever the controller needs it. Disabling the component drops a drag in
 * progress.
 */
#include "game/play/UIShotController.h"

#include "engine/core/GameObject.h"
#include "engine/render/Screen.h"
#include "engine/ui/UITweens.h"
#include "game/data/DataManager.h"
#include "game/play/GameController.h"

#include <algorithm>

namespace kelvo {

// Bands lie 3.4 apart: band 1 gives 0.85715 and band 5 gives 14.45715.
float shot_input::BandBasePower(int band) { return 17.85715f - 3.4f * float(6 - band); }

float shot_input::PowerDistance(float touchDownY, float fingerY, float screenHeight, bool shotSupport,
                                int powerRange) {
  if (screenHeight <= 0) return 0.0f;
  // Screen y grows upwards, so a downward drag is positive. Scaling makes the power independent of
  // resolution: 100 pixels on a screen 960 high count as 200 units.
  const float raw = (touchDownY - fingerY) * (kReferenceHeight / screenHeight);
  float d = raw;
  if (shotSupport && powerRange >= 1)
    d = (float(6 - powerRange) * -3.4f + 17.85715f) * kUnitsPerPower + raw / 5.0f;
  // With shot support d already contains the band's base, so the raw drag needs its own test. In
  // band 3 a drag of 10 gives about 155, yet must play nothing.
  if (d < kMinDistance || raw < kMinDistance) return 0.0f;
  // In band 5 the base is 289.143 and the drag counts a fifth, so the cap is reached at a drag of
  // 340.
  return std::min(d, kMaxDistance);
}

void UIShotController::Awake() {
  if (engine::CanvasGroup* g = canvGpActiveMark.Get()) {
    if (!rectActiveMark) rectActiveMark = g->GetComponent<engine::RectTransform>();
    g->gameObject()->SetActive(false);
  }
  if (engine::RectTransform* a = rectPowerArrow.Get()) a->gameObject()->SetActive(false);
}

void UIShotController::SetGameController(GameController* gc) { gameCtrl = gc; }

void UIShotController::BindTouchArea(engine::EventTrigger* area) {
  if (!area) return;
  engine::Ref<UIShotController> self(this);
  area->onPointerDown.Connect([self](engine::PointerEventData& d) {
    if (UIShotController* s = self.Get(); s && s->isActiveAndEnabled()) s->OnPointerDownDelegate(d);
  });
  area->onBeginDrag.Connect([self](engine::PointerEventData& d) {
    if (UIShotController* s = self.Get(); s && s->isActiveAndEnabled()) s->OnBeginDragDelegate(d);
  });
  area->onDrag.Connect([self](engine::PointerEventData& d) {
    if (UIShotController* s = self.Get(); s && s->isActiveAndEnabled()) s->OnDragDelegate(d);
  });
  area->onPointerUp.Connect([self](engine::PointerEventData& d) {
    if (UIShotController* s = self.Get(); s && s->isActiveAndEnabled()) s->OnPointerUpDelegate(d);
  });
}

void UIShotController::OnPointerDownDelegate(engine::PointerEventData& data) {
  // A tap without a drag keeps this zero, so lifting the finger plays no stroke.
  powerDistance = 0.0f;
  touchDownPos = data.position;
  isSettingPower = true;
  // The ring flashes out from the finger.
  if (engine::CanvasGroup* g = canvGpActiveMark.Get()) {
    engine::GameObject* mark = g->gameObject();
    mark->SetActive(true);
    // The flash of an earlier touch may still be running and would go on changing the scale and
    // alpha that are reset here.
    markScale_.Cancel();
    markAlpha_.Cancel();
    mark->transform()->SetLocalScale(glm::vec3(0.0f));
    g->alpha = 1.0f;
    markScale_ = engine::Tweens::Scale(mark->transform(), glm::vec3(1.0f), 0.4f).SetEase(engine::Ease::OutQuad);
    engine::Ref<engine::GameObject> markRef(mark);
    markAlpha_ = engine::UITweens::Alpha(g, 0.0f, 0.4f).OnComplete([markRef] {
      if (engine::GameObject* m = markRef.Get()) m->SetActive(false);
    });
  }
}

void UIShotController::OnBeginDragDelegate(engine::PointerEventData&) {
  if (engine::RectTransform* a = rectPowerArrow.Get()) {
    a->gameObject()->SetActive(true);
    // Starts flat, or the arrow would appear at the size of the previous drag until the first drag
    // event.
    a->transform()->SetLocalScale(glm::vec3(0.0f, 0.0f, 1.0f));
  }
}

void UIShotController::OnDragDelegate(engine::PointerEventData& data) {
  // After a disable the same finger may still be moving; its drag must not set a power again.
  if (!isSettingPower) return;
  DrawPowerArrow(data.position);
}

void UIShotController::DrawPowerArrow(glm::vec2 dragingPos) {
  GameController* gc = gameCtrl.Get();
  const bool support = gc && gc->thisGameShotSupport;
  const int band = services.data ? services.data->flagPowerRange : 0;
  powerDistance = shot_input::PowerDistance(touchDownPos.y, dragingPos.y, float(engine::Screen::height()), support, band);
  // At the full 357.143 the arrow is scaled to 2 in length and 0.52 in width.
  if (engine::RectTransform* a = rectPowerArrow.Get())
    a->transform()->SetLocalScale({powerDistance / 178.5715f * 0.26f, powerDistance / 178.5715f, 1.0f});
  if (gc) gc->DrawShotSupportPower(powerDistance / shot_input::kUnitsPerPower);
}

void UIShotController::OnPointerUpDelegate(engine::PointerEventData&) {
  isSettingPower = false;
  if (engine::RectTransform* a = rectPowerArrow.Get()) a->gameObject()->SetActive(false);
  if (powerDistance > 0.0f)
    if (GameController* gc = gameCtrl.Get()) gc->Shot(powerDistance / shot_input::kUnitsPerPower);
}

void UIShotController::OnDisable() {
  // Hidden mid-drag (the ball camera switched away): the touch no longer sets a power.
  isSettingPower = false;
  // Without this, lifting the finger after the component is enabled again would play the stroke
  // with the old power.
  powerDistance = 0.0f;
  if (engine::RectTransform* a = rectPowerArrow.Get()) a->gameObject()->SetActive(false);
}

void UIShotController::OnDestroy() {
  markScale_.Cancel();
  markAlpha_.Cancel();
}

}  // namespace kelvo
