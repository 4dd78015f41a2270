#pragma once
// BonusGauge: the bar on the clear screen that fills with the points of cleared holes. A full
// bar gives 3 free tickets, opens the bonus dialog (which offers to double the bonus through a
// rewarded advertisement) and carries the points beyond the maximum over to the next bar.
//
// The scene references are optional: without them the component keeps the same state (fill,
// opacities, visibility) so that the flow runs and is tested without drawing.
#include <cstdint>
#include <functional>

#include "game/core/GameServices.h"
#include "engine/core/Component.h"
#include "engine/time/Task.h"
#include "engine/tween/Tween.h"

namespace engine {
class Image;
class Transform;
}  // namespace engine

namespace kelvo {

class UiGroup;
class TicketButtonArea;

class BonusGauge : public engine::Component {
 public:
  GameServices services;  // the game's services, given by the screen's builder
  UiGroup* canvGPGauge = nullptr;
  engine::Image* imageGaugeFill = nullptr;
  UiGroup* canvGpBonusDialog = nullptr;
  TicketButtonArea* ticketButtonArea = nullptr;
  engine::Transform* rectRwdButtonDoubleBonus = nullptr;
  static inline int32_t numOfBonusTickets = 3;
  int32_t maxGaugeValue = 34;
  float animeTimeStepGauge = 0.05f;
  float timeShowCanvas = 0.1f;
  float timeDelay = 0.3f;
  float timeShowBonusDialog = 0.3f;
  int32_t valueTo = 0;
  engine::TweenHandle idTweenDelay;
  bool isEarn2XButtonClicked = false;
  engine::TaskHandle idButtonPopAnime;

  // The advertising calls; empty: the advertising manager's.
  std::function<bool()> isRewardReady;
  std::function<bool(std::function<void(bool rewarded)>)> showReward;
  std::function<void()> hideBanner;

  void Start() override;

  // Shows and animates the gauge after `delay`; isFull tells whether it fills. Returns the
  // seconds the clear screen waits after `delay` before its next element.
  float ShowBonusGauge(int32_t currentValue, int32_t plusValue, float delay, bool& isFull);
  void ShowBonusDialog();
  void OnClickNormalClaim();
  void OnClickWatchToGetDouble();
  void CallbackEarn2XBonus(bool isOK);
  void DoRemainingAnimation(int32_t to);
  void SaveGageValue(int32_t val);
  void StartButtonPopAnime(engine::Transform* rect);
  void StopButtonPopAnime(engine::Transform* rect);

  // ---- state as shown
  float fillAmount() const { return fill_; }
  bool gaugeVisible() const { return gaugeVisible_; }
  float gaugeAlpha() const { return gaugeAlpha_; }
  bool dialogVisible() const { return dialogVisible_; }
  float dialogAlpha() const { return dialogAlpha_; }
  bool dialogCatchesTouches() const { return dialogTouches_; }
  bool doubleButtonVisible() const { return doubleVisible_; }
  bool isPulsing() const { return idButtonPopAnime.IsRunning(); }

 private:
  void SetFill(float f);
  void SetGauge(bool visible, float alpha);
  void SetDialog(bool visible, float alpha, bool touches);
  void SetDoubleButton(bool visible);
  void HideBanner();
  bool RewardReady() const;
  void CloseDialog();
  engine::TweenBuilder RunBar(int32_t from, int32_t to, float delay, float seconds);
  engine::Task PulseTask(engine::Transform* rect);

  float fill_ = 0.0f;
  bool gaugeVisible_ = false;
  float gaugeAlpha_ = 0.0f;
  bool dialogVisible_ = false;
  float dialogAlpha_ = 0.0f;
  bool dialogTouches_ = false;
  bool doubleVisible_ = false;
  float pulseScale_ = 1.0f;
};

}  // namespace kelvo
