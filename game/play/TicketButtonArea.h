#pragma once
// The ticket counter shown in play, on the result screens, the title and several dialogs: the
// number of tickets held, a count-up animation for a gain, and the pop (a gain) and dip (a
// spend) of the number whose text changes at the top of the movement. Callers change the
// balance first (or ReDraw with the negative gain to show the old count) and then animate.
#include <cstdint>
#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "game/core/GameServices.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"

namespace kelvo {

class TicketButtonArea : public engine::Component {
 public:
  GameServices services;  // the game's services, given by the screen's builder
  // Seconds the gain animation takes.
  float gainAnimeTime = 0.5f;

  // The number's object, scaled or moved by the pop and the dip (null: this object).
  engine::Ref<engine::GameObject> textTicket;
  glm::vec2 initPosTicket{0.0f};  // its resting position, taken when the counter starts
  engine::TweenHandle idTweenAni;
  engine::TweenHandle idTweenDelay;

  void Start() override;
  void OnDestroy() override;
  // Shows the balance now held plus delta, without animation.
  void UpdateNumOfTickets(int32_t delta = 0);
  void ReDraw(int32_t dif = 0) { UpdateNumOfTickets(dif); }
  // The number grows to 1.3 times and back over 0.3 s each way; the new total shows at the top.
  void PlusTicketWithAnime();
  // The number dips by 0.3 of its height and back over 0.3 s each way; the new total shows at the
  // bottom of the dip.
  void MinusTicketWithAnime();
  // Counts up from the shown number to the balance now held.
  void PlayGainAnimation();
  int32_t shownCount() const { return shown_; }
  const std::string& text() const { return text_; }
  std::function<void(const std::string&)> onTextChanged;  // the label that shows it

 private:
  void Show(int32_t n);
  int32_t shown_ = 0;
  std::string text_;
};

}  // namespace kelvo
