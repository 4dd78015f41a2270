#pragma once
// Value tweening: move, scale, rotate, alpha and plain values over time, with delay, easing,
// loops (restart or ping-pong), real-time tweens that ignore the time scale, completion
// callbacks and cancellation by handle. A tween bound to an object stops when it is destroyed.
#include "engine/base/Object.h"
#include "engine/tween/Ease.h"

#include <glm/glm.hpp>

#include <functional>
#include <memory>
#include <vector>

namespace engine {

enum class LoopType { Restart, PingPong };

struct TweenHandle {
  uint64_t id = 0;
  bool valid() const { return id != 0; }
  bool IsActive() const;
  void Cancel() const;
};

class TweenManager;

// Fluent settings of a tween just created; converts to its handle.
class TweenBuilder {
 public:
  TweenBuilder(TweenManager* m, uint64_t id) : manager_(m), id_(id) {}
  TweenBuilder& SetEase(Ease e);
  TweenBuilder& SetDelay(float seconds);
  // Number of plays (each leg of a ping-pong counts as one); -1 repeats for ever.
  TweenBuilder& SetLoops(int plays, LoopType type = LoopType::Restart);
  TweenBuilder& SetRealtime(bool realtime = true);
  TweenBuilder& OnComplete(std::function<void()> fn);
  TweenBuilder& OnUpdate(std::function<void(float)> fn);
  TweenHandle handle() const { return {id_}; }
  operator TweenHandle() const { return handle(); }

 private:
  TweenManager* manager_;
  uint64_t id_;
};

class Tweens {
 public:
  // Tweens a float from `from` to `to`, handing each value to `setter`.
  static TweenBuilder Value(float from, float to, float seconds, std::function<void(float)> setter,
                            Object* owner = nullptr);
  static TweenBuilder Value(glm::vec3 from, glm::vec3 to, float seconds,
                            std::function<void(glm::vec3)> setter, Object* owner = nullptr);
  // Transform tweens start from the value the transform has when the delay ends; they stop
  // when the transform's game object is destroyed. (Any type with the transform's getters and
  // setters will do: tweens sit below the game objects and do not know them.)
  template <class T>
  static TweenBuilder Move(T* t, glm::vec3 to, float seconds) {
    return FromCurrent(
        t->gameObject(), to, seconds, [t] { return t->position(); },
        [t](glm::vec3 v) { t->SetPosition(v); });
  }
  template <class T>
  static TweenBuilder MoveLocal(T* t, glm::vec3 to, float seconds) {
    return FromCurrent(
        t->gameObject(), to, seconds, [t] { return t->localPosition(); },
        [t](glm::vec3 v) { t->SetLocalPosition(v); });
  }
  template <class T>
  static TweenBuilder Scale(T* t, glm::vec3 to, float seconds) {
    return FromCurrent(
        t->gameObject(), to, seconds, [t] { return t->localScale(); },
        [t](glm::vec3 v) { t->SetLocalScale(v); });
  }
  // Interpolates the Euler angles themselves, so a turn of more than 180 degrees is kept.
  template <class T>
  static TweenBuilder RotateLocal(T* t, glm::vec3 toEulerDegrees, float seconds) {
    return FromCurrent(
        t->gameObject(), toEulerDegrees, seconds, [t] { return t->localEulerAngles(); },
        [t](glm::vec3 v) { t->SetLocalEulerAngles(v); });
  }
  // Tweens a vector from what get() reads when the delay ends to `to`, handing each value to
  // set(); bound to `owner`.
  static TweenBuilder FromCurrent(Object* owner, glm::vec3 to, float seconds,
                                  std::function<glm::vec3()> get,
                                  std::function<void(glm::vec3)> set);
  // Calls fn after `seconds` on the tween clock (a tween with no value).
  static TweenBuilder DelayedCall(float seconds, std::function<void()> fn, Object* owner = nullptr);
  static void Cancel(TweenHandle h);
  // Cancels every tween bound to this object.
  static void CancelAll(Object* owner);
  static bool IsTweening(Object* owner);
};

class TweenManager {
 public:
  // The running engine's tweens; asserts that an engine runs.
  static TweenManager& Current();
  static bool HasCurrent();
  // The engine names its tweens the current ones while it runs.
  static void SetCurrent(TweenManager* tweens);

  struct Tween {
    uint64_t id = 0;
    float duration = 0;
    float delay = 0;
    float elapsed = 0;  // time since the delay ended
    float delayElapsed = 0;
    int plays = 1;
    LoopType loopType = LoopType::Restart;
    bool realtime = false;
    bool started = false;
    bool cancelled = false;
    Ease ease = Ease::Linear;
    ObjectId owner;
    bool hasOwner = false;
    std::function<void()> onStart;          // captures start values
    std::function<void(float)> apply;       // eased progress 0..1
    std::function<void(float)> onUpdate;
    std::function<void()> onComplete;
  };

  uint64_t Add(Tween t);
  Tween* Find(uint64_t id);
  void Cancel(uint64_t id);
  void CancelOwned(ObjectId owner);
  bool AnyOwned(ObjectId owner) const;
  // Advances every tween: scaled ones by dt, real-time ones by unscaledDt.
  void Update(float dt, float unscaledDt);
  size_t count() const { return tweens_.size(); }
  void Clear() { tweens_.clear(); }

 private:
  std::vector<std::unique_ptr<Tween>> tweens_;
  uint64_t lastId_ = 0;
};

}  // namespace engine
