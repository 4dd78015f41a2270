/*
 * Keeps the list of scenes and turns registered builder functions into loaded scenes. Asynchronous
 * calls only queue an entry in pending_; Process, the frame hook, finishes the queued unloads and
 * advances the load at the front. Build runs the builder with building_ set, so SceneForNewObjects
 * sends new root objects to the scene under construction. The constructor makes one persistent
 * scene, which is left out of lookups by name, counting, activation and unloading.
 */
#include "engine/core/Scene.h"

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

#include <algorithm>

namespace engine {

// The function-local static is created on first use, so builders can be registered during static
// initialisation whatever the order of the source files.
std::vector<std::pair<std::string, SceneBuilder>>& SceneRegistry() {
  static std::vector<std::pair<std::string, SceneBuilder>> r;
  return r;
}

namespace {
// The result points into the registry vector; a Register call that adds an entry may move the
// elements and end its validity.
const SceneBuilder* FindBuilder(std::string_view name) {
  for (auto& [n, b] : SceneRegistry())
    if (n == name) return &b;
  return nullptr;
}
SceneManager& SM() { return Engine::Current().scenes(); }
}  // namespace

std::vector<GameObject*> Scene::GetRootGameObjects() const {
  std::vector<GameObject*> out;
  for (GameObject* g : roots_)
    if (!g->IsDestroyed()) out.push_back(g);
  return out;
}

SceneManager::SceneManager() {
  scenes_.push_back(std::make_unique<Scene>());
  persistent_ = scenes_.back().get();
  persistent_->name_ = "DontDestroyOnLoad";
  persistent_->loaded_ = true;
}

SceneManager::~SceneManager() = default;

void SceneManager::Register(std::string name, SceneBuilder builder) {
  for (auto& [n, b] : SceneRegistry())
    if (n == name) {
      b = std::move(builder);
      return;
    }
  SceneRegistry().emplace_back(std::move(name), std::move(builder));
}

bool SceneManager::IsRegistered(std::string_view name) { return FindBuilder(name) != nullptr; }

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
  auto op = std::make_shared<AsyncOperation>();
  if (!FindBuilder(name)) {
    KLOG_ERROR("scene", "scene '{}' is not registered", name);
    return nullptr;
  }
  SM().pending_.push_back({std::string(name), mode, false, op});
  return op;
}

Scene* SceneManager::LoadSceneNow(std::string_view name, LoadSceneMode mode) {
  if (!FindBuilder(name)) {
    KLOG_ERROR("scene", "scene '{}' is not registered", name);
    return nullptr;
  }
  return SM().Build(std::string(name), mode);
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(std::string_view name) {
  if (!GetSceneByName(name)) {
    KLOG_WARN("scene", "scene '{}' is not loaded; nothing to unload", name);
    return nullptr;
  }
  auto op = std::make_shared<AsyncOperation>();
  // Only the name is queued, and Process looks it up again; if the scene is gone by then, the
  // operation still completes. The mode has no effect on an unload.
  SM().pending_.push_back({std::string(name), LoadSceneMode::Additive, true, op});
  return op;
}

Scene* SceneManager::GetSceneByName(std::string_view name) {
  for (auto& s : SM().scenes_)
    if (s->name_ == name && s.get() != SM().persistent_) return s.get();
  return nullptr;
}

Scene* SceneManager::GetActiveScene() { return SM().active_; }

bool SceneManager::SetActiveScene(Scene* scene) {
  if (!scene || !scene->loaded_ || scene == SM().persistent_) return false;
  SM().active_ = scene;
  return true;
}

// Includes the persistent scene, which sceneCount() leaves out.
std::vector<Scene*> SceneManager::LoadedScenes() {
  std::vector<Scene*> out;
  for (auto& s : SM().scenes_)
    if (s->loaded_) out.push_back(s.get());
  return out;
}

int SceneManager::sceneCount() {
  int n = 0;
  for (auto& s : SM().scenes_)
    if (s->loaded_ && s.get() != SM().persistent_) ++n;
  return n;
}

std::vector<std::string> SceneManager::LoadingSceneNames() {
  std::vector<std::string> out;
  for (auto& p : SM().pending_)
    if (!p.unload) out.push_back(p.name);
  return out;
}

Scene* SceneManager::PersistentScene() { return SM().persistent_; }
Signal<Scene*>& SceneManager::sceneLoaded() { return SM().loaded_; }
Signal<Scene*>& SceneManager::sceneUnloaded() { return SM().unloaded_; }

Scene* SceneManager::SceneForNewObjects() {
  if (building_) return building_;
  if (active_) return active_;
  // Objects made before any scene was loaded go into an unnamed scene of their own.
  scenes_.push_back(std::make_unique<Scene>());
  active_ = scenes_.back().get();
  active_->loaded_ = true;
  return active_;
}

Scene* SceneManager::Build(const std::string& name, LoadSceneMode mode) {
  const SceneBuilder* builder = FindBuilder(name);
  if (!builder) return nullptr;
  if (mode == LoadSceneMode::Single) {
    for (auto& s : scenes_)
      if (s->loaded_ && s.get() != persistent_) Unload(s.get());
    Engine::Current().world().FlushDestroyed();
  }
  scenes_.push_back(std::make_unique<Scene>());
  Scene* scene = scenes_.back().get();
  scene->name_ = name;
  World& world = Engine::Current().world();
  // Saved and restored so that a builder can itself load a scene at once: objects it makes
  // afterwards must go to the outer scene again.
  Scene* outer = building_;
  building_ = scene;
  world.BeginAwakeBatch();
  (*builder)(*scene);
  building_ = outer;
  scene->loaded_ = true;
  if (!active_ || mode == LoadSceneMode::Single || !active_->loaded_) active_ = scene;
  // Comes after building_ and active_ are settled, so whatever wakes here already finds the scene
  // marked as loaded.
  world.EndAwakeBatch();
  KLOG_DEBUG("scene", "loaded '{}' ({} roots)", name, scene->roots_.size());
  loaded_.Emit(scene);
  return scene;
}

void SceneManager::Unload(Scene* scene) {
  scene->loaded_ = false;
  for (GameObject* g : scene->roots_) Object::Destroy(g);
  if (active_ == scene) {
    active_ = nullptr;
    // There is no break, so the last match wins: of the scenes still loaded, the most recently
    // added becomes active.
    for (auto& s : scenes_)
      if (s->loaded_ && s.get() != persistent_) active_ = s.get();
  }
}

void SceneManager::Process() {
  // Unloads finish at once; loads move one step per frame, first come first served, and a load
  // whose activation is held back holds back the ones behind it.
  for (size_t i = 0; i < pending_.size();) {
    Pending& p = pending_[i];
    if (p.unload) {
      if (Scene* s = GetSceneByName(p.name)) {
        Unload(s);
        Engine::Current().world().FlushDestroyed();
        // Emitted before the erase, so listeners receive a pointer to a Scene that still exists.
        unloaded_.Emit(s);
        std::erase_if(scenes_, [s, this](const std::unique_ptr<Scene>& u) {
          return u.get() == s && u.get() != persistent_;
        });
      }
      auto op = p.op;
      pending_.erase(pending_.begin() + static_cast<long>(i));
      op->progress = 1.0f;
      op->isDone = true;
      if (op->completed) op->completed();
      continue;
    }
    ++i;
  }
  // Drop scenes that finished unloading through a Single load.
  std::erase_if(scenes_, [this](const std::unique_ptr<Scene>& s) {
    return !s->loaded_ && s.get() != persistent_ && s.get() != building_ && s->GetRootGameObjects().empty();
  });
  if (pending_.empty()) return;
  Pending& p = pending_.front();
  // The first visit only reports 0.9, so even a load that is free to activate is built no earlier
  // than the second Process call that finds it at the front.
  if (p.framesWaited++ == 0 || !p.op->allowSceneActivation) {
    p.op->progress = 0.9f;
    return;
  }
  // p refers into pending_, so its values are copied before the erase. Removing the entry before
  // Build also means that LoadingSceneNames() no longer lists the scene while it is being built.
  auto op = p.op;
  const std::string name = p.name;
  const LoadSceneMode mode = p.mode;
  pending_.erase(pending_.begin());
  Build(name, mode);
  op->progress = 1.0f;
  op->isDone = true;
  if (op->completed) op->completed();
}

// Drops queued operations without completing them, and empties the root lists without destroying
// the objects here.
void SceneManager::Clear() {
  pending_.clear();
  for (auto& s : scenes_) s->roots_.clear();
}

}  // namespace engine
