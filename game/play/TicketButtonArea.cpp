/*
 * Shows the ticket balance as text and animates changes to it. Start notes the number's resting
 * position; the pop and the dip both return to it before they move, then redraw the number through
 * a delayed call while the movement runs. The count-up instead feeds intermediate values to Show,
 * where the shown number, its text and the listener are brought up to date together. The balance
 * itself is read from the data manager and not changed here.
 */
#include "game/play/TicketButtonArea.h"

#include <cmath>

#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"
#include "game/data/DataManager.h"

namespace kelvo {

namespace {
constexpr float kAnimeSeconds = 0.3f;
constexpr float kChangeAtSeconds = 0.15f;
}  // namespace

void TicketButtonArea::Start() {
  if (!textTicket) textTicket = gameObject();
  if (engine::GameObject* t = textTicket.Get()) initPosTicket = glm::vec2(t->transform()->localPosition());
  UpdateNumOfTickets();
}

void TicketButtonArea::OnDestroy() {
  idTweenAni.Cancel();
  idTweenDelay.Cancel();
}

void TicketButtonArea::PlusTicketWithAnime() {
  engine::GameObject* t = textTicket.Get();
  if (!t) t = gameObject();
  // A movement cut short leaves the number enlarged or displaced. Both tweens are stopped and the
  // resting scale and position restored first, or quick repeated gains would start from wherever
  // the last one stopped.
  idTweenAni.Cancel();
  idTweenDelay.Cancel();
  t->transform()->SetLocalScale(glm::vec3(1.0f));
  t->transform()->SetLocalPosition({initPosTicket, t->transform()->localPosition().z});
  idTweenAni = engine::Tweens::Scale(t->transform(), glm::vec3(1.3f), kAnimeSeconds)
                   .SetLoops(2, engine::LoopType::PingPong)
                   .SetRealtime(true);
  engine::Ref<TicketButtonArea> self(this);
  idTweenDelay = engine::Tweens::DelayedCall(kChangeAtSeconds, [self] {
                   if (TicketButtonArea* a = self.Get()) a->UpdateNumOfTickets();
                 }, this).SetRealtime(true);
}

void TicketButtonArea::MinusTicketWithAnime() {
  engine::GameObject* t = textTicket.Get();
  if (!t) t = gameObject();
  idTweenAni.Cancel();
  idTweenDelay.Cancel();
  t->transform()->SetLocalScale(glm::vec3(1.0f));
  const float z = t->transform()->localPosition().z;
  t->transform()->SetLocalPosition({initPosTicket, z});
  float height = 0.0f;
  if (auto* rt = t->GetComponent<engine::RectTransform>()) height = rt->rect().height;
  idTweenAni = engine::Tweens::MoveLocal(t->transform(), {initPosTicket.x, -0.3f * height, z}, kAnimeSeconds)
                   .SetLoops(2, engine::LoopType::PingPong)
                   .SetRealtime(true);
  engine::Ref<TicketButtonArea> self(this);
  idTweenDelay = engine::Tweens::DelayedCall(kChangeAtSeconds, [self] {
                   if (TicketButtonArea* a = self.Get()) a->UpdateNumOfTickets();
                 }, this).SetRealtime(true);
}

void TicketButtonArea::Show(int32_t n) {
  shown_ = n;
  text_ = std::to_string(n);
  if (onTextChanged) onTextChanged(text_);
}

void TicketButtonArea::UpdateNumOfTickets(int32_t delta) {
  DataManager* dm = services.data.Get();
  // With a balance of 10 and a delta of -3 this shows 7. Without a data manager the delta alone is
  // shown.
  Show(dm ? dm->GetNumOfTickets() + delta : delta);
}

void TicketButtonArea::PlayGainAnimation() {
  DataManager* dm = services.data.Get();
  // With no data manager the target is the number already shown, so the count stands still.
  const int32_t to = dm ? dm->GetNumOfTickets() : shown_;
  const float from = static_cast<float>(shown_);
  engine::Ref<TicketButtonArea> self(this);
  engine::Tweens::Value(from, static_cast<float>(to), gainAnimeTime, [self](float v) {
    if (TicketButtonArea* t = self.Get()) t->Show(static_cast<int32_t>(std::lround(v)));
  }, this).SetRealtime(true).OnComplete([self, to] {
    // The steps above are rounded floats; the end writes the integer itself, since a float cannot
    // hold large counts exactly.
    if (TicketButtonArea* t = self.Get()) t->Show(to);
  });
}

}  // namespace kelvo
