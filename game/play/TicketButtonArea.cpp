#include "game/play/TicketButtonArea.h"

#include <cmath>

#include "engine/tween/Tween.h"
#include "game/data/DataManager.h"

namespace kelvo {

void TicketButtonArea::Start() { UpdateNumOfTickets(); }

void TicketButtonArea::Show(int32_t n) {
  shown_ = n;
  text_ = std::to_string(n);
  if (onTextChanged) onTextChanged(text_);
}

void TicketButtonArea::UpdateNumOfTickets(int32_t delta) {
  DataManager* dm = DataManager::Instance;
  Show(dm ? dm->GetNumOfTickets() + delta : delta);
}

void TicketButtonArea::PlayGainAnimation() {
  DataManager* dm = DataManager::Instance;
  const int32_t to = dm ? dm->GetNumOfTickets() : shown_;
  const float from = static_cast<float>(shown_);
  engine::Ref<TicketButtonArea> self(this);
  engine::Tweens::Value(from, static_cast<float>(to), gainAnimeTime, [self](float v) {
    if (TicketButtonArea* t = self.Get()) t->Show(static_cast<int32_t>(std::lround(v)));
  }, this).SetRealtime(true).OnComplete([self, to] {
    if (TicketButtonArea* t = self.Get()) t->Show(to);
  });
}

}  // namespace kelvo
