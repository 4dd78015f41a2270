// GameController: the rotate buttons, the camera switch, and the shot-support panel (aim and
// power numbers, power bands, the fine-turn slider).
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "game/data/DataManager.h"
#include "game/play/GameCamera.h"
#include "game/play/GameController.h"
#include "game/play/TextLabel.h"
#include "game/play/UIShotController.h"

#include <cmath>
#include <fmt/format.h>

namespace kelvo {
namespace {
// Two decimals, halves to even, as "F2" shows them.
std::string F2(float v) {
  const double r = std::nearbyint(double(v) * 100.0) / 100.0;  // default rounding: to even
  return fmt::format("{:.2f}", r);
}
}  // namespace

UIShotController* GameController::shotController() const {
  engine::GameObject* g = uiShotCtrl.Get();
  return g ? g->GetComponentInChildren<UIShotController>(true) : nullptr;
}

bool GameController::IsSettingPower() const {
  UIShotController* s = shotController();
  return s && s->isSettingPower;
}

// ---- rotate buttons and camera switch ------------------------------------------------------

void GameController::OnPointerDownCameraRotateButton(int dir) {
  isCameraRotating = true;
  cameraRotateSpeed = float(dir) * CameraRotateAddSpeed;
}

void GameController::OnPointerUpCameraRotateButton() {
  isCameraRotating = false;
  cameraRotateValue = 0.0f;
  GameCamera* cam = isCourseCamera ? courseCamera.Get() : ballCamera.Get();
  if (cam) cam->SetRotateAngle(0.0f);
}

void GameController::OnClickChangeCameraButton() {
  if (isCameraRotating || IsSettingPower()) return;
  ChangeCamera(!isCourseCamera);
  PlaySE("ButtonOn");
}

// ---- shot support --------------------------------------------------------------------------

void GameController::DrawShotSupportDir(float direction) {
  if (TextLabel* t = textShotSupportDirection.Get()) t->SetText(F2(direction));
}

void GameController::DrawShotSupportPower(float power) {
  if (TextLabel* t = textShotSupportPower.Get()) t->SetText(F2(power));
}

void GameController::OnClickShotAdjustDisp() {
  if (engine::GameObject* g = objShotSupportAdjust.Get()) g->SetActive(true);
  if (engine::GameObject* g = objShotAdjustDispButton.Get()) g->SetActive(false);
  if (DataManager* dm = services.data.Get()) dm->SetAndSaveKeyOnOffShotAdjust(true);
}

void GameController::OnClickShotAdjustHide() {
  if (engine::GameObject* g = objShotSupportAdjust.Get()) g->SetActive(false);
  if (engine::GameObject* g = objShotAdjustDispButton.Get()) g->SetActive(true);
  if (DataManager* dm = services.data.Get()) dm->SetAndSaveKeyOnOffShotAdjust(false);
}

void GameController::OnClickPowerRangeButton(int idx) {
  if (IsSettingPower()) return;
  if (DataManager* dm = services.data.Get()) dm->SetAndSaveKeyFlagPowerRange(idx);
  SetPowerRangeSegment();
}

void GameController::SetPowerRangeSegment() {
  const int n = int(buttonsPowerRange.size());
  const int selected = services.data ? services.data->flagPowerRange : 0;
  engine::Button* front = nullptr;
  for (int i = 0; i < n; ++i) {
    engine::Button* b = buttonsPowerRange[size_t(i)].Get();
    if (!b) continue;
    b->transform()->SetSiblingIndex(n - 1 - i);  // later buttons drawn first
    const bool on = i == selected;
    if (auto* rt = b->GetComponent<engine::RectTransform>())
      rt->SetSizeWithCurrentAnchors(engine::RectAxis::Vertical, on ? heightPowerRangeOn : heightPowerRangeOff);
    for (engine::Graphic* g : b->gameObject()->GetComponents<engine::Graphic>()) g->raycastTarget = !on;
    if (on) front = b;
  }
  if (front) front->transform()->SetAsLastSibling();
}

void GameController::OnValueChangedSlightAdjustmentOfDirection() {
  engine::Slider* s = sliderSlightAdjustmentDirection.Get();
  if (!s) return;
  if (isTouchOffDirAdjustSlider) {
    isTouchOffDirAdjustSlider = false;  // the slider's own return to the centre
    return;
  }
  if (isCourseCamera) return;
  if (GameCamera* cam = ballCamera.Get()) cam->SetRotateAngleAdjustment(s->value() - prevDirAdjustSliderValue);
  prevDirAdjustSliderValue = s->value();
}

void GameController::OnTouchOffSlightAdjustmentOfDirection() {
  engine::Slider* s = sliderSlightAdjustmentDirection.Get();
  if (!s) return;
  // The flag swallows the change the reset makes; a slider already at the centre makes none,
  // and the flag would then swallow the player's next real turn.
  isTouchOffDirAdjustSlider = s->value() != 0.5f;
  s->SetValue(0.5f);
  prevDirAdjustSliderValue = 0.5f;
}

}  // namespace kelvo
