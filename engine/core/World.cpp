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
  return objects_.back().get();
}

void World::OnComponentAttached(Component* c) {
  c->createdFrame_ = serial_;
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
}

void World::EndAwakeBatch() {
  if (batchDepth_ == 0 || --batchDepth_ > 0) return;
  // Waking may add components (and open batches) of its own; those go on the same queue.
  for (size_t i = 0; i < pendingWake_.size(); ++i)
    if (Component* c = pendingWake_[i].Get()) Wake(c);
  pendingWake_.clear();
}

void World::RunPendingStarts(uint64_t serial) {
  const size_t n = behaviours_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = behaviours_[i];
    if (!c || c->started_ || c->createdFrame_ >= serial || !c->awoken_) continue;
    if (c->IsDestroyed() || !c->isActiveAndEnabled()) continue;
    c->started_ = true;
    c->Start();
  }
}

#define KELVO_FOR_EACH_RUNNING(call)                                      \
  const size_t n = behaviours_.size();                                    \
  for (size_t i = 0; i < n; ++i) {                                        \
    Component* c = behaviours_[i];                                        \
    if (c && c->started_ && !c->IsDestroyed() && c->isActiveAndEnabled()) \
      c->call();                                                          \
  }

void World::CallFixedUpdate() { KELVO_FOR_EACH_RUNNING(FixedUpdate) }
void World::CallUpdate() { KELVO_FOR_EACH_RUNNING(Update) }
void World::CallLateUpdate() { KELVO_FOR_EACH_RUNNING(LateUpdate) }
#undef KELVO_FOR_EACH_RUNNING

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

void World::FreeObject(GameObject* g) {
  for (Transform* child : std::vector<Transform*>(g->transform()->children()))
    FreeObject(child->gameObject());
  for (auto& c : g->components_) std::replace(behaviours_.begin(), behaviours_.end(), c.get(), (Component*)nullptr);
  g->components_.clear();
  if (Scene* s = g->scene_; s && !g->transform()->parent()) std::erase(s->roots_, g);
  for (auto& p : objects_)
    if (p.get() == g) {
      p.reset();
      break;
    }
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
      std::replace(behaviours_.begin(), behaviours_.end(), static_cast<Component*>(c), (Component*)nullptr);
      auto& list = c->gameObject()->components_;
      std::erase_if(list, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
      compactNeeded_ = true;
    }
    for (GameObject* g : objects) FreeObject(g);
  }
  if (compactNeeded_) {
    std::erase(behaviours_, nullptr);
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& p) { return !p; });
    compactNeeded_ = false;
  }
}

void World::DestroyAll() {
  for (auto& g : objects_)
    if (g && !g->IsDestroyed() && !g->transform()->parent()) RequestDestroy(g.get());
  FlushDestroyed();
  objects_.clear();
  behaviours_.clear();
  pendingWake_.clear();
}

}  // namespace engine
