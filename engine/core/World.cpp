#include "engine/core/World.h"

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

#include <algorithm>

namespace engine {

// ---- World -----------------------------------------------------------------------------

World::~World() { DestroyAll(); }

GameObject* World::CreateObject(std::string name) {
  objects_.push_back(std::unique_ptr<GameObject>(new GameObject(std::move(name))));
  objects_.back()->worldSlot_ = objects_.size() - 1;
  return objects_.back().get();
}

void World::OnComponentAttached(Component* c) {
  c->createdFrame_ = serial_;
  c->seq_ = ++nextSeq_;
  behaviours_.push_back(c);
  QueueOrWake(c);
}

void World::QueueOrWake(Component* c) {
  if (batching())
    pendingWake_.push_back(c);
  else
    Wake(c);
}

void World::Wake(Component* c) {
  GameObject* g = c->gameObject();
  if (c->IsDestroyed() || !g->activeInHierarchy()) return;
  if (!c->awoken_) {
    c->awoken_ = true;
    c->Awake();
  }
  if (!c->IsDestroyed() && c->enabled_ && !c->enabledCalled_ && g->activeInHierarchy()) {
    c->enabledCalled_ = true;
    c->OnEnable();
  }
  if (!c->started_ && !c->waitsForStart_ && c->awoken_ && !c->IsDestroyed() && c->enabled_ &&
      g->activeInHierarchy()) {
    c->waitsForStart_ = true;
    pendingStart_.insert(std::upper_bound(pendingStart_.begin(), pendingStart_.end(), c, BySeq), c);
  }
}

void World::EndAwakeBatch() {
  if (batchDepth_ == 0 || --batchDepth_ > 0) return;
  // Waking may add components (and open batches) of its own; those go on the same queue.
  for (size_t i = 0; i < pendingWake_.size(); ++i)
    if (Component* c = pendingWake_[i].Get()) Wake(c);
  pendingWake_.clear();
}

bool World::BySeq(const Component* a, const Component* b) { return a->seq_ < b->seq_; }

void World::RunPendingStarts(uint64_t serial) {
  // In creation order, as far as the list reaches while it is walked: a Start that wakes a
  // behaviour made later than itself has it started in this same pass, one made earlier
  // waits for the next frame.
  std::vector<Component*> started;
  uint64_t reached = 0;
  for (;;) {
    auto it = std::upper_bound(pendingStart_.begin(), pendingStart_.end(), reached,
                               [](uint64_t seq, const Component* c) { return seq < c->seq_; });
    if (it == pendingStart_.end()) break;
    Component* c = *it;
    reached = c->seq_;
    if (c->createdFrame_ >= serial) continue;  // made this frame: starts in the next one
    pendingStart_.erase(it);
    c->waitsForStart_ = false;
    if (c->started_ || c->IsDestroyed() || !c->isActiveAndEnabled()) continue;
    c->started_ = true;
    started.push_back(c);
    c->Start();
  }
  if (started.empty()) return;
  for (auto& list : hooked_) {
    const size_t mid = list.size();
    list.insert(list.end(), started.begin(), started.end());
    std::inplace_merge(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(mid), list.end(), BySeq);
  }
}

void World::CallHook(Hook hook, void (Component::*fn)(), uint8_t baseBit) {
  std::vector<Component*>& list = hooked_[hook];
  const size_t n = list.size();
  bool drop = false;
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    if (!c) {
      drop = true;
      continue;
    }
    if (!c->started_ || c->IsDestroyed() || !c->enabled_ || !c->gameObject_->activeInHierarchy()) continue;
    (c->*fn)();
    if (c->baseHooks_ & baseBit) {
      list[i] = nullptr;
      drop = true;
    }
  }
  if (drop) std::erase(list, nullptr);
}

void World::CallFixedUpdate() { CallHook(kFixedUpdateHook, &Component::FixedUpdate, Component::kNoFixedUpdate); }
void World::CallUpdate() { CallHook(kUpdateHook, &Component::Update, Component::kNoUpdate); }
void World::CallLateUpdate() { CallHook(kLateUpdateHook, &Component::LateUpdate, Component::kNoLateUpdate); }

void World::RequestDestroy(Object* o) {
  if (o->destroyRequested_) return;
  o->destroyRequested_ = true;
  pendingDestroy_.push_back(o);
  o->OnDestroyRequested();
}

void World::TearDown(GameObject* g) {
  // Children first: a parent's OnDestroy may still read them, but they go before it.
  for (Transform* child : std::vector<Transform*>(g->transform()->children()))
    TearDown(child->gameObject());
  for (size_t i = 0; i < g->components_.size(); ++i) {
    Component* c = g->components_[i].get();
    if (c->enabledCalled_) {
      c->enabledCalled_ = false;
      c->OnDisable();
    }
    if (c->awoken_) {
      c->awoken_ = false;
      c->OnDestroy();
    }
  }
}

void World::FreeObject(GameObject* g, std::vector<Component*>& freed) {
  for (Transform* child : std::vector<Transform*>(g->transform()->children()))
    FreeObject(child->gameObject(), freed);
  for (auto& c : g->components_) freed.push_back(c.get());
  g->components_.clear();
  if (Scene* s = g->scene_; s && !g->transform()->parent()) std::erase(s->roots_, g);
  // Its place in the list is kept with it (a hole tears down thousands of objects; looking
  // each one up made that quadratic).
  if (const size_t slot = g->worldSlot_; slot < objects_.size() && objects_[slot].get() == g) {
    objects_[slot].reset();
  } else {
    for (auto& p : objects_)
      if (p.get() == g) {
        p.reset();
        break;
      }
  }
  compactNeeded_ = true;
}

void World::Forget(std::vector<Component*>& freed) {
  if (freed.empty()) return;
  std::sort(freed.begin(), freed.end());
  auto gone = [&](const Component* c) { return c && std::binary_search(freed.begin(), freed.end(), c); };
  std::replace_if(behaviours_.begin(), behaviours_.end(), gone, nullptr);
  // These stay sorted without gaps.
  std::erase_if(pendingStart_, gone);
  for (auto& list : hooked_) std::erase_if(list, gone);
  compactNeeded_ = true;
}

void World::FlushDestroyed() {
  // Destruction can request more destruction; loop until quiet.
  while (!pendingDestroy_.empty()) {
    std::vector<Object*> batch;
    batch.swap(pendingDestroy_);
    std::vector<GameObject*> objects;
    for (Object* o : batch) {
      if (auto* g = dynamic_cast<GameObject*>(o)) {
        // Only the top of a destroyed subtree is torn down and freed; children go with it.
        const Transform* p = g->transform()->parent();
        if (p && p->gameObject()->IsDestroyed()) continue;
        objects.push_back(g);
      }
    }
    for (GameObject* g : objects) TearDown(g);
    for (Object* o : batch) {
      auto* c = dynamic_cast<Component*>(o);
      if (!c || c->gameObject()->IsDestroyed()) continue;
      if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->OnDisable();
      }
      if (c->awoken_) {
        c->awoken_ = false;
        c->OnDestroy();
      }
      std::vector<Component*> one{c};
      Forget(one);
      auto& list = c->gameObject()->components_;
      std::erase_if(list, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
      compactNeeded_ = true;
    }
    // Only destructors run between freeing and forgetting, so no new behaviour can have
    // taken a freed address yet.
    std::vector<Component*> freed;
    for (GameObject* g : objects) FreeObject(g, freed);
    Forget(freed);
  }
  if (compactNeeded_) {
    std::erase(behaviours_, nullptr);
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& p) { return !p; });
    for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->worldSlot_ = i;
    compactNeeded_ = false;
  }
}

void World::DestroyAll() {
  for (auto& g : objects_)
    if (g && !g->IsDestroyed() && !g->transform()->parent()) RequestDestroy(g.get());
  FlushDestroyed();
  objects_.clear();
  behaviours_.clear();
  pendingStart_.clear();
  for (auto& list : hooked_) list.clear();
  pendingWake_.clear();
}

}  // namespace engine
