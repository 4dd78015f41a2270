/*
 * Keeps three things consistent as the object tree changes: the cached active state, the scene
 * each object belongs to, and each scene's list of roots. Changes to activity or parent end in
 * RefreshActive, which tells components and then descends to the children. The Component methods
 * at the end use that state to decide when hooks run, and pass their id to the task, timer and
 * tween services as the owner, so work can be stopped by owner.
 */
#include "engine/core/GameObject.h"

#include "engine/base/Log.h"
#include "engine/core/Engine.h"

namespace engine {

GameObject::GameObject(std::string n) : name(std::move(n)), transform_(this) {}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Transform* parent) {
  Engine& e = Engine::Current();
  GameObject* g = e.world().CreateObject(std::move(name));
  if (parent) {
    g->scene_ = parent->gameObject()->scene_;
    g->transform_.SetParent(parent, false);
  } else {
    g->scene_ = e.scenes().SceneForNewObjects();
    g->scene_->roots_.push_back(g);
    // activeInHierarchy_ starts false, so this switches it on. There are no components yet, so no
    // hook runs.
    g->RefreshActive();
  }
  return g;
}

Scene* GameObject::scene() const { return scene_; }

void GameObject::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  // Set before the world is told, so that code run from there can already use the component's
  // object.
  raw->gameObject_ = this;
  components_.push_back(std::move(c));
  Engine::Current().world().OnComponentAttached(raw);
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActive();
}

void GameObject::SetLayerRecursively(int l) {
  layer = l;
  for (Transform* c : transform_.children()) c->gameObject()->SetLayerRecursively(l);
}

// An object is active when its own flag is set, it is not destroyed and its parent is active.
// SetActive(true) under an inactive parent therefore changes only activeSelf_, and hooks wait
// until the parent becomes active.
void GameObject::RefreshActive() {
  const Transform* p = transform_.parent();
  const bool now = activeSelf_ && !IsDestroyed() && (!p || p->gameObject()->activeInHierarchy_);
  if (now != activeInHierarchy_) {
    activeInHierarchy_ = now;
    World& w = Engine::Current().world();
    // Hooks may add components and make the vector reallocate, so the loop uses an index and reads
    // the size each time.
    for (size_t i = 0; i < components_.size(); ++i) {
      Component* c = components_[i].get();
      if (c->IsDestroyed()) continue;
      if (now) {
        w.QueueOrWake(c);
      } else {
        if (c->enabledCalled_) {
          // Cleared before the hook, so a nested change of state inside OnDisable cannot call it a
          // second time.
          c->enabledCalled_ = false;
          c->OnDisable();
        }
        // Tasks stop even on a disabled component. Calls made with Invoke stay scheduled; they are
        // cancelled on destruction.
        c->StopAllCoroutines();
      }
    }
  }
  // Walks a copy, because a child's hooks may change the list of children.
  for (Transform* child : std::vector<Transform*>(transform_.children()))
    child->gameObject()->RefreshActive();
}

void GameObject::OnParentChanged() {
  Scene* newScene = scene_;
  if (Transform* p = transform_.parent()) newScene = p->gameObject()->scene_;
  // Has to happen while scene_ still names the old scene. It does nothing if the object was not a
  // root.
  if (scene_) std::erase(scene_->roots_, this);
  // Every object below takes the scene of its new root.
  std::vector<GameObject*> stack{this};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    g->scene_ = newScene;
    for (Transform* c : g->transform_.children()) stack.push_back(c->gameObject());
  }
  // An object detached from its parent stays in its scene and joins the end of the root list.
  if (!transform_.parent() && scene_) scene_->roots_.push_back(this);
  RefreshActive();
}

void GameObject::OnDestroyRequested() {
  for (auto& c : components_) Engine::Current().world().RequestDestroy(c.get());
  for (Transform* child : transform_.children())
    Engine::Current().world().RequestDestroy(child->gameObject());
}

std::vector<GameObject*> GameObject::AllObjects() {
  std::vector<GameObject*> out;
  if (!Engine::HasCurrent()) return out;
  for (auto& g : Engine::Current().world().objects())
    if (g && !g->IsDestroyed()) out.push_back(g.get());
  return out;
}

// A path splits at the first slash: "UI/Menu/Play" looks for "Menu/Play" below each active root
// named "UI" until one has it. A name that itself contains a slash is never matched as a plain
// name.
GameObject* GameObject::Find(std::string_view nameOrPath) {
  const size_t slash = nameOrPath.find('/');
  if (slash != std::string_view::npos) {
    const std::string_view rootName = nameOrPath.substr(0, slash);
    for (Scene* s : SceneManager::LoadedScenes())
      for (GameObject* r : s->GetRootGameObjects())
        if (r->name == rootName && r->activeInHierarchy())
          if (Transform* t = r->transform()->Find(nameOrPath.substr(slash + 1));
              t && t->gameObject()->activeInHierarchy())
            return t->gameObject();
    return nullptr;
  }
  for (GameObject* g : AllObjects())
    if (g->activeInHierarchy() && g->name == nameOrPath) return g;
  return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view t) {
  for (GameObject* g : AllObjects())
    if (g->activeInHierarchy() && g->tag == t) return g;
  return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view t) {
  std::vector<GameObject*> out;
  for (GameObject* g : AllObjects())
    if (g->activeInHierarchy() && g->tag == t) out.push_back(g);
  return out;
}

void GameObject::DontDestroyOnLoad(GameObject* g) {
  if (!g) return;
  // The whole tree moves, even when g is a child, because a tree belongs to one scene.
  GameObject* root = g->transform()->root()->gameObject();
  Scene* persistent = SceneManager::PersistentScene();
  // Returning here keeps the root from being listed twice.
  if (root->scene_ == persistent) return;
  if (root->scene_) std::erase(root->scene_->roots_, root);
  std::vector<GameObject*> stack{root};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    o->scene_ = persistent;
    for (Transform* c : o->transform_.children()) stack.push_back(c->gameObject());
  }
  persistent->roots_.push_back(root);
}

// Builds from the object upwards: "Play", then "Menu/Play", then "UI/Menu/Play".
std::string GameObject::Path() const {
  std::string p = name;
  for (const Transform* t = transform_.parent(); t; t = t->parent()) p = t->gameObject()->name + "/" + p;
  return p;
}

// ---- Component -------------------------------------------------------------------------

Component::~Component() = default;

Transform* Component::transform() const { return gameObject_->transform(); }

// Needs an attached component, since gameObject_ is read. On an inactive object only the flag
// changes. Disabling does not stop running tasks; deactivating the object does.
void Component::SetEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  if (IsDestroyed() || !gameObject_->activeInHierarchy()) return;
  if (e) {
    Engine::Current().world().Wake(this);
  } else if (enabledCalled_) {
    enabledCalled_ = false;
    OnDisable();
  }
}

bool Component::isActiveAndEnabled() const { return enabled_ && gameObject_->activeInHierarchy(); }

// Only the object's activity counts, so a disabled component can still start tasks. A refused
// start returns an empty handle.
TaskHandle Component::StartCoroutine(Task task) {
  if (IsDestroyed() || !gameObject_->activeInHierarchy()) {
    KLOG_WARN("core", "'{}' is inactive; a task cannot start on it", gameObject_->name);
    return {};
  }
  return Engine::Current().tasks().Start(std::move(task), id());
}

void Component::StopCoroutine(TaskHandle h) { Engine::Current().tasks().Stop(h.id); }

void Component::StopAllCoroutines() {
  if (Engine::HasCurrent()) Engine::Current().tasks().StopOwned(id());
}

TimerHandle Component::Invoke(float seconds, std::function<void()> fn, bool realtime) {
  return Engine::Current().scheduler().Add(seconds, std::move(fn), {realtime, id()});
}

// A subclass that overrides this has to call it, or its tasks, timed calls and tweens are not
// cancelled here.
void Component::OnDestroyRequested() {
  Engine& e = Engine::Current();
  e.tasks().StopOwned(id());
  e.scheduler().CancelOwned(id());
  e.tweens().CancelOwned(id());
}

}  // namespace engine
