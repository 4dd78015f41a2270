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
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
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
  uint64_t createdFrame_ = 0;
};

}  // namespace engine
