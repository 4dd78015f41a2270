#pragma once
// The ticket counter shown in play and in the bonus dialog: the number of tickets held, and a
// short gain animation that counts up to a new balance.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Component.h"

namespace kelvo {

class TicketButtonArea : public engine::Component {
 public:
  // Seconds the gain animation takes.
  float gainAnimeTime = 0.5f;

  void Start() override;
  // Shows the balance now held plus delta, without animation.
  void UpdateNumOfTickets(int32_t delta = 0);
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
