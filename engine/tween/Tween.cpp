/*
 * Animates values over time. A Tweens factory builds a Tween whose closures turn eased progress
 * into a value, the manager stores it under a fresh id, and the returned builder sets options by
 * looking that id up again, doing nothing if the tween is gone. Update carries each tween through
 * delay, start, play and completion. Cancelling and finishing both set the cancelled flag; Update
 * erases flagged tweens after its loop, so callbacks may add or cancel tweens meanwhile.
 */
#include "engine/tween/Tween.h"

#include "engine/base/Assert.h"
#include "engine/base/Log.h"

#include <algorithm>

namespace engine {
namespace {
TweenManager* gCurrent = nullptr;
TweenManager& TM() { return TweenManager::Current(); }

// hasOwner tells a tween made without an owner, which runs on, from one whose owner has since been
// destroyed, which Update drops without calling onComplete.
TweenManager::Tween Make(float seconds, Object* owner) {
  TweenManager::Tween t;
  t.duration = std::max(0.0f, seconds);
  if (owner) {
    t.owner = owner->id();
    t.hasOwner = true;
  }
  return t;
}
}  // namespace

bool TweenHandle::IsActive() const {
  if (!id || !TweenManager::HasCurrent()) return false;
  auto* t = TM().Find(id);
  return t && !t->cancelled;
}
void TweenHandle::Cancel() const {
  if (id && TweenManager::HasCurrent()) TM().Cancel(id);
}

TweenBuilder& TweenBuilder::SetEase(Ease e) {
  if (auto* t = manager_->Find(id_)) t->ease = e;
  return *this;
}
TweenBuilder& TweenBuilder::SetDelay(float s) {
  if (auto* t = manager_->Find(id_)) t->delay = std::max(0.0f, s);
  return *this;
}
// 0 plays count as 1. A negative number never meets the finish test in Update, so a tween with a
// duration above 0 then repeats until it is cancelled.
TweenBuilder& TweenBuilder::SetLoops(int plays, LoopType type) {
  if (auto* t = manager_->Find(id_)) {
    t->plays = plays == 0 ? 1 : plays;
    t->loopType = type;
  }
  return *this;
}
TweenBuilder& TweenBuilder::SetRealtime(bool r) {
  if (auto* t = manager_->Find(id_)) t->realtime = r;
  return *this;
}
TweenBuilder& TweenBuilder::OnComplete(std::function<void()> fn) {
  if (auto* t = manager_->Find(id_)) t->onComplete = std::move(fn);
  return *this;
}
TweenBuilder& TweenBuilder::OnUpdate(std::function<void(float)> fn) {
  if (auto* t = manager_->Find(id_)) t->onUpdate = std::move(fn);
  return *this;
}

TweenBuilder Tweens::Value(float from, float to, float seconds, std::function<void(float)> setter,
                           Object* owner) {
  auto t = Make(seconds, owner);
  // p can leave [0, 1] with the overshooting eases: from 10 to 20, a p of 1.1 hands the setter 21.
  t.apply = [from, to, setter = std::move(setter)](float p) { setter(from + (to - from) * p); };
  return {&TM(), TM().Add(std::move(t))};
}

TweenBuilder Tweens::Value(glm::vec3 from, glm::vec3 to, float seconds,
                           std::function<void(glm::vec3)> setter, Object* owner) {
  auto t = Make(seconds, owner);
  t.apply = [from, to, setter = std::move(setter)](float p) { setter(from + (to - from) * p); };
  return {&TM(), TM().Add(std::move(t))};
}

// The start value is read again in onStart, so after a delay the motion begins from where the
// value is then, not where it was when the tween was built. Both closures share it through one
// allocation.
TweenBuilder Tweens::FromCurrent(Object* owner, glm::vec3 to, float seconds,
                                 std::function<glm::vec3()> get,
                                 std::function<void(glm::vec3)> set) {
  auto t = Make(seconds, owner);
  auto from = std::make_shared<glm::vec3>(get());
  t.onStart = [from, get] { *from = get(); };
  t.apply = [from, to, set = std::move(set)](float p) { set(*from + (to - *from) * p); };
  return {&TM(), TM().Add(std::move(t))};
}

// A tween of zero length with nothing to apply: the first Update to reach the end of the delay
// finishes it and calls fn.
TweenBuilder Tweens::DelayedCall(float seconds, std::function<void()> fn, Object* owner) {
  auto t = Make(0.0f, owner);
  t.delay = std::max(0.0f, seconds);
  t.onComplete = std::move(fn);
  return {&TM(), TM().Add(std::move(t))};
}

void Tweens::Cancel(TweenHandle h) { h.Cancel(); }
void Tweens::CancelAll(Object* owner) {
  if (owner) TM().CancelOwned(owner->id());
}
bool Tweens::IsTweening(Object* owner) { return owner && TM().AnyOwned(owner->id()); }

TweenManager& TweenManager::Current() {
  KELVO_ASSERT(gCurrent, "no engine exists; construct an engine::Engine first");
  return *gCurrent;
}
bool TweenManager::HasCurrent() { return gCurrent != nullptr; }
void TweenManager::SetCurrent(TweenManager* tweens) { gCurrent = tweens; }

uint64_t TweenManager::Add(Tween t) {
  t.id = ++lastId_;
  tweens_.push_back(std::make_unique<Tween>(std::move(t)));
  return lastId_;
}

TweenManager::Tween* TweenManager::Find(uint64_t id) {
  for (auto& t : tweens_)
    if (t->id == id) return t.get();
  return nullptr;
}

void TweenManager::Cancel(uint64_t id) {
  if (auto* t = Find(id)) t->cancelled = true;
}

void TweenManager::CancelOwned(ObjectId owner) {
  for (auto& t : tweens_)
    if (t->hasOwner && t->owner == owner) t->cancelled = true;
}

bool TweenManager::AnyOwned(ObjectId owner) const {
  for (auto& t : tweens_)
    if (t->hasOwner && t->owner == owner && !t->cancelled) return true;
  return false;
}

void TweenManager::Update(float dt, float unscaledDt) {
  // Tweens added by callbacks lie past n and wait for the next Update. Each Tween has its own
  // allocation, so t stays valid when the vector grows.
  const size_t n = tweens_.size();
  for (size_t i = 0; i < n; ++i) {
    Tween* t = tweens_[i].get();
    if (t->cancelled) continue;
    if (t->hasOwner && !Object::Resolve(t->owner)) {
      t->cancelled = true;
      continue;
    }
    float step = t->realtime ? unscaledDt : dt;
    if (t->delayElapsed < t->delay) {
      // With a delay of 0.5 and 0.48 already waited, a step of 0.04 ends the delay and leaves 0.02
      // to play.
      t->delayElapsed += step;
      if (t->delayElapsed < t->delay) continue;
      step = t->delayElapsed - t->delay;  // the part of this frame past the delay
    }
    if (!t->started) {
      t->started = true;
      if (t->onStart) t->onStart();
    }
    t->elapsed += step;
    bool finished = false;
    float progress;
    if (t->duration <= 0.0f) {
      progress = 1.0f;
      finished = true;
    } else {
      // With a duration of 2 and 2.5 elapsed, legs is 1.25: leg 1, a quarter through. PingPong
      // runs odd legs backwards, so progress is 0.75 there.
      const float legs = t->elapsed / t->duration;
      int leg = static_cast<int>(legs);
      float within = legs - static_cast<float>(leg);
      // A small tolerance so frames that add up to the duration finish on time.
      if (t->plays > 0 && legs + 1e-5f >= static_cast<float>(t->plays)) {
        finished = true;
        // Pins the tween to the end of its last leg; otherwise legs of exactly 1 would read as the
        // start of another leg. Two PingPong plays end on leg 1 reversed, so at progress 0.
        leg = t->plays - 1;
        within = 1.0f;
      }
      const bool reverse = t->loopType == LoopType::PingPong && (leg % 2 == 1);
      progress = reverse ? 1.0f - within : within;
    }
    const float eased = Evaluate(t->ease, progress);
    if (t->apply) t->apply(eased);
    if (t->onUpdate) t->onUpdate(eased);
    if (finished) {
      // Flagged before the callback, so inside onComplete the tween's handle is already inactive
      // and AnyOwned no longer counts it.
      t->cancelled = true;
      if (auto fn = std::move(t->onComplete)) fn();
    }
  }
  std::erase_if(tweens_, [](const std::unique_ptr<Tween>& t) { return t->cancelled; });
}

}  // namespace engine
