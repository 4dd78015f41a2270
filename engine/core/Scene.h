#pragma once
// Named scenes. A scene is a set of root objects made by a registered builder. Loading is
// additive and spread over frames: a load reaches progress 0.9, waits until its activation is
// allowed, then builds its objects, wakes them and reports through sceneLoaded.
#include "engine/base/Signal.h"
#include "engine/time/AsyncOperation.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;
class Scene;

using SceneBuilder = std::function<void(Scene&)>;

enum class LoadSceneMode { Single, Additive };

class Scene {
 public:
  const std::string& name() const { return name_; }
  bool isLoaded() const { return loaded_; }
  std::vector<GameObject*> GetRootGameObjects() const;
  int rootCount() const { return static_cast<int>(roots_.size()); }

 private:
  friend class SceneManager;
  friend class GameObject;
  friend class World;
  std::string name_;
  bool loaded_ = false;
  std::vector<GameObject*> roots_;
};

class SceneManager {
 public:
  SceneManager();
  ~SceneManager();

  static void Register(std::string name, SceneBuilder builder);
  static bool IsRegistered(std::string_view name);
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name,
                                                        LoadSceneMode mode = LoadSceneMode::Additive);
  // Builds the scene now (tools and tests); Single mode unloads the others first.
  static Scene* LoadSceneNow(std::string_view name, LoadSceneMode mode = LoadSceneMode::Additive);
  static std::shared_ptr<AsyncOperation> UnloadSceneAsync(std::string_view name);
  static Scene* GetSceneByName(std::string_view name);
  static Scene* GetActiveScene();
  static bool SetActiveScene(Scene* scene);
  static std::vector<Scene*> LoadedScenes();
  static int sceneCount();
  // Names of the scenes whose asynchronous load has started and not finished, in order.
  static std::vector<std::string> LoadingSceneNames();
  // The scene objects go to when kept across scene changes.
  static Scene* PersistentScene();

  static Signal<Scene*>& sceneLoaded();
  static Signal<Scene*>& sceneUnloaded();

  // Frame hook: moves pending loads and unloads on.
  void Process();
  // The scene new root objects go to.
  Scene* SceneForNewObjects();
  void Clear();

 private:
  struct Pending {
    std::string name;
    LoadSceneMode mode;
    bool unload;
    std::shared_ptr<AsyncOperation> op;
    int framesWaited = 0;
  };
  Scene* Build(const std::string& name, LoadSceneMode mode);
  void Unload(Scene* scene);

  std::vector<std::unique_ptr<Scene>> scenes_;
  std::vector<Pending> pending_;
  Scene* active_ = nullptr;
  Scene* building_ = nullptr;
  Scene* persistent_ = nullptr;
  Signal<Scene*> loaded_;
  Signal<Scene*> unloaded_;
};

// Scene builders registered by name (process-wide, shared by every engine instance).
std::vector<std::pair<std::string, SceneBuilder>>& SceneRegistry();

}  // namespace engine
