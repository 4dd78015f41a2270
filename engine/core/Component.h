#pragma once
// Behaviour attached to a game object. Hooks run in this order: Awake (when the object first
// becomes active), OnEnable, Start (at the beginning of the frame after creation), then every
// frame FixedUpdate (per fixed step), Update, LateUpdate; OnDisable and OnDestroy at the end.
// Tasks and timed calls started through a component belong to it and stop with it.
#include "engine/base/Object.h"
#include "engine/time/TaskTypes.h"

#include <functional>

namespace engine {

class GameObject;
class Transform;
class Collider;    // engine/physics
struct Collision;  // engine/physics

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // The empty frame hooks note that they ran: the world then stops calling them on this
  // behaviour (most behaviours implement none of the three).
  virtual void FixedUpdate() { baseHooks_ |= kNoFixedUpdate; }
  virtual void Update() { baseHooks_ |= kNoUpdate; }
  virtual void LateUpdate() { baseHooks_ |= kNoLateUpdate; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider* /*other*/) {}
  virtual void OnTriggerExit(Collider* /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}

  // Starts a task at once (it runs until its first wait). It stops when this component is
  // destroyed or its object is deactivated.
  TaskHandle StartCoroutine(Task task);
  void StopCoroutine(TaskHandle handle);
  void StopAllCoroutines();
  // Calls fn after `seconds` (scaled time, or real time). Cancelled when this component dies.
  TimerHandle Invoke(float seconds, std::function<void()> fn, bool realtime = false);

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

  bool started() const { return started_; }

 protected:
  void OnDestroyRequested() override;

 private:
  friend class GameObject;
  friend class World;
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
  static constexpr uint8_t kNoFixedUpdate = 1, kNoUpdate = 2, kNoLateUpdate = 4;
  uint8_t baseHooks_ = 0;  // the frame hooks whose empty base version ran
  bool waitsForStart_ = false;  // on the world's list of behaviours to start
  uint64_t createdFrame_ = 0;
  uint64_t seq_ = 0;  // creation order in the world
};

}  // namespace engine
