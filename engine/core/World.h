#pragma once
// The owner of every game object of an engine: the id registry, the object and behaviour
// lists in creation order, deferred waking (while a scene or template is being built) and
// deferred destruction at the end of the frame.
#include "engine/core/GameObject.h"

#include <memory>
#include <vector>

namespace engine {

class World {
 public:
  World() = default;
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  GameObject* CreateObject(std::string name);
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  // Behaviours in creation order; entries may be null until the next compaction.
  const std::vector<Component*>& behaviours() const { return behaviours_; }

  // While a batch is open, Awake and OnEnable of new components wait until it closes, so a
  // builder can wire fields before any component wakes. Batches nest.
  void BeginAwakeBatch() { ++batchDepth_; }
  void EndAwakeBatch();
  bool batching() const { return batchDepth_ > 0; }

  // Frame hooks.
  void RunPendingStarts(uint64_t serial);
  void CallFixedUpdate();
  void CallUpdate();
  void CallLateUpdate();

  void RequestDestroy(Object* o);
  // Calls OnDisable/OnDestroy and frees what was destroyed this frame.
  void FlushDestroyed();
  // Destroys everything (engine shutdown).
  void DestroyAll();

  // Component lifecycle helpers used by GameObject.
  void OnComponentAttached(Component* c);
  void Wake(Component* c);
  // Wakes now, or at the end of the open batch.
  void QueueOrWake(Component* c);

  uint64_t serial() const { return serial_; }
  void SetSerial(uint64_t s) { serial_ = s; }

 private:
  enum Hook { kFixedUpdateHook, kUpdateHook, kLateUpdateHook, kHookCount };
  void CallHook(Hook hook, void (Component::*fn)(), uint8_t baseBit);
  static bool BySeq(const Component* a, const Component* b);  // creation order
  void FreeObject(GameObject* g, std::vector<Component*>& freed);
  void TearDown(GameObject* g);
  // Takes freed behaviours out of every list (`freed` is sorted on the way).
  void Forget(std::vector<Component*>& freed);

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> behaviours_;
  // The awake, enabled and active behaviours that have not started yet, and per frame hook the
  // started behaviours that may implement it (a behaviour leaves a hook's list once the hook's
  // empty base version ran for it), all in creation order: a frame walks the few behaviours
  // that do work, not every one of the world (most sit on inactive objects or have no hooks).
  // A behaviour leaves the start list while it cannot start; waking puts it back.
  std::vector<Component*> pendingStart_;
  std::vector<Component*> hooked_[kHookCount];
  uint64_t nextSeq_ = 0;
  std::vector<Ref<Component>> pendingWake_;
  std::vector<Object*> pendingDestroy_;
  int batchDepth_ = 0;
  uint64_t serial_ = 0;
  bool compactNeeded_ = false;
};

}  // namespace engine
