// AppManager: screen changes with the fade layer, unloading, world scenes and the world's
// music player.
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/time/Scheduler.h"
#include "game/base/AppManagerPorts.h"
#include "game/core/AppManager.h"
#include "game/physics/OnOffByFrameRate.h"
#include "game/ui/UiGroup.h"

#include <fmt/format.h>

namespace kelvo {

namespace {
int WorldIndexOfHole(int holeNumber) {
  // Levels below 1 count as level 1's world rather than a negative index.
  const int n = holeNumber < 1 ? 0 : holeNumber - 1;
  // Integer division puts 20 levels in a world and the modulo wraps around after 10 worlds: level
  // 20 gives 19 / 20 = 0, level 21 gives 1, and level 201 gives 200 / 20 = 10, which wraps to 0.
  return (n / AppManager::WorldPerHoles) % AppManager::WorldNum;
}
}  // namespace

// Without a fade group the last value given to SetFadeAlpha stands in, so fades still have a
// correct starting point.
float AppManager::GetAlphaFadeCanvas() const { return canvGpFade ? canvGpFade->alpha() : fadeAlpha_; }

void AppManager::SetFadeAlpha(float a) {
  fadeAlpha_ = a;
  if (canvGpFade) canvGpFade->SetAlpha(a);
}

void AppManager::ShowFadeLayer(bool on) {
  fadeShown_ = on;
  if (canvGpFade) canvGpFade->gameObject()->SetActive(on);
}

// Loading and fading out run side by side. The load is held short of activation until the layer is
// opaque; OnSceneLoadedForMove then makes the new scene active and starts FadeInTask, which
// unloads the old scene and clears the layer. An unregistered name returns before any state
// changes, and neither callback is called.
void AppManager::MoveScene(const std::string& newSceneName, const std::string& oldSceneName, bool useFadeOut,
                           std::function<void()> callbackEndFadeIn, bool useFadeIn,
                           std::function<void()> callbackEndFadeOut) {
  if (!engine::SceneManager::IsRegistered(newSceneName)) {
    // Nothing covers the screen for a scene that can never arrive.
    KLOG_ERROR("app", "MoveScene: no scene named '{}'", newSceneName);
    return;
  }
  // Dropping the earlier connection leaves one listener even when a move starts before the last
  // one finished. Connecting before the load starts means its event cannot be missed.
  engine::SceneManager::sceneLoaded().Disconnect(loadedConnection_);
  loadedConnection_ = engine::SceneManager::sceneLoaded().Connect([this](engine::Scene* s) { OnSceneLoadedForMove(s); });
  moveTarget_ = newSceneName;
  moveOp_ = engine::SceneManager::LoadSceneAsync(newSceneName, engine::LoadSceneMode::Additive);
  if (moveOp_) moveOp_->allowSceneActivation = false;

  callbackFadeInCanvas = std::move(callbackEndFadeIn);
  callbackFadeOutCanvas = std::move(callbackEndFadeOut);
  // FadeInTask polls this flag. A true left over from the previous move would let it unload the
  // old scene before the screen is covered.
  isEndFadeOutScene = false;
  this->oldSceneName = oldSceneName;
  this->useFadeIn = useFadeIn;
  ShowFadeLayer(true);
  // A fade still running from an earlier call would write the alpha at the same time as the new
  // one.
  fadeTween_.Cancel();
  if (useFadeOut) {
    SetFadeAlpha(0.0f);
    // The handler holds its own reference to this operation, because moveOp_ may belong to a later
    // move by the time the fade ends.
    auto op = moveOp_;
    fadeTween_ = engine::Tweens::Value(0.0f, 1.0f, FadeOutCanvasTime, [this](float a) { SetFadeAlpha(a); }, this)
                     .SetRealtime(true)
                     .OnComplete([this, op] {
                       isEndFadeOutScene = true;
                       if (callbackFadeOutCanvas) {
                         // The copy keeps the function alive while it runs, since the callback may
                         // call MoveScene, which overwrites the member.
                         auto cb = callbackFadeOutCanvas;
                         cb();
                       }
                       if (op) op->allowSceneActivation = true;
                       // The old scene is only switched off here, hidden by the opaque layer;
                       // FadeInTask unloads it once the new scene has loaded.
                       if (!this->oldSceneName.empty())
                         if (engine::Scene* old = engine::SceneManager::GetSceneByName(this->oldSceneName))
                           for (engine::GameObject* g : old->GetRootGameObjects()) g->SetActive(false);
                     });
  } else {
    // With no fade-out the screen is covered at once and the scene may activate immediately. The
    // fade-out callback is not called on this path.
    SetFadeAlpha(1.0f);
    isEndFadeOutScene = true;
    if (moveOp_) moveOp_->allowSceneActivation = true;
  }
}

void AppManager::OnSceneLoadedForMove(engine::Scene* scene) {
  // Other scenes, such as the shop, can load during a move. They are ignored and the connection
  // stays until the target arrives.
  if (!scene || scene->name() != moveTarget_) return;
  engine::SceneManager::sceneLoaded().Disconnect(loadedConnection_);
  loadedConnection_ = 0;
  engine::SceneManager::SetActiveScene(scene);
  if (moveTarget_ == "Title") KLOG_INFO("app", "title shown");  // start-up timing reads this line
  // A fade-in task from an earlier move may still be waiting on the shared flag, so it is stopped
  // before its handle is replaced.
  fadeInTask_.Stop();
  fadeInTask_ = StartCoroutine(FadeInTask());
}

engine::Task AppManager::FadeInTask() {
  while (!isEndFadeOutScene) co_await engine::NextFrame();
  // By now the new scene is loaded and active and the fade-out has ended, so the old scene can go.
  // An empty name means there is nothing to unload.
  if (!oldSceneName.empty()) engine::SceneManager::UnloadSceneAsync(oldSceneName);
  // With useFadeIn false the layer stays up and callbackFadeInCanvas is not called; a later
  // FadeInScreen can clear the layer.
  if (useFadeIn) {
    ShowFadeLayer(true);
    SetFadeAlpha(1.0f);
    fadeTween_.Cancel();
    fadeTween_ = engine::Tweens::Value(1.0f, 0.0f, FadeInCanvasTime, [this](float a) { SetFadeAlpha(a); }, this)
                     .SetRealtime(true)
                     .OnComplete([this] {
                       ShowFadeLayer(false);
                       if (moveTarget_ == "Title") KLOG_INFO("app", "title faded in");
                       if (callbackFadeInCanvas) {
                         auto cb = callbackFadeInCanvas;
                         cb();
                       }
                     });
  }
}

// Starts from the present alpha, so a fade interrupted at 0.4 continues from 0.4 without a jump,
// though it still takes the full FadeInCanvasTime. It uses its own callback and leaves the one
// stored by MoveScene alone.
void AppManager::FadeInScreen(std::function<void()> callbackEndFadeIn) {
  fadeTween_.Cancel();
  ShowFadeLayer(true);
  fadeTween_ = engine::Tweens::Value(GetAlphaFadeCanvas(), 0.0f, FadeInCanvasTime, [this](float a) { SetFadeAlpha(a); }, this)
                   .SetRealtime(true)
                   .OnComplete([this, cb = std::move(callbackEndFadeIn)] {
                     ShowFadeLayer(false);
                     if (cb) cb();
                   });
}

void AppManager::UnloadScene(const std::string& sceneName) {
  engine::Scene* s = sceneName.empty() ? nullptr : engine::SceneManager::GetSceneByName(sceneName);
  // Empty, unknown and not yet loaded scenes are logged and left alone.
  if (!s || !s->isLoaded()) {
    KLOG_INFO("app", "UnloadScene: invalid or no load");
    return;
  }
  engine::SceneManager::UnloadSceneAsync(sceneName);
}

void AppManager::UnloadSceneDelay(float delay, const std::string& sceneName) {
  // The name is captured by value because the caller's string may be gone when the delay ends. The
  // state check in UnloadScene is not made here.
  Invoke(delay, [sceneName] { engine::SceneManager::UnloadSceneAsync(sceneName); });
}

void AppManager::DoForceGC() {
  // Assets are reference counted and go with their last user; nothing is left to collect.
  KLOG_DEBUG("app", "DoForceGC");
}

std::string AppManager::GetWorldSceneName(int holeNumber) {
  // Level 45 gives 44 / 20 = 2, hence "World2"; the eco variant gives "WorldE2".
  return fmt::format("{}{}", WorldSceneName, WorldIndexOfHole(holeNumber));
}
std::string AppManager::GetWorldSceneNameEco(int holeNumber) {
  return fmt::format("{}{}", WorldSceneNameEco, WorldIndexOfHole(holeNumber));
}
// The index is used as given, with no wrapping or range check, unlike the level-based getters.
std::string AppManager::GetWorldSceneNameWithWorldIndex(int index) { return fmt::format("{}{}", WorldSceneName, index); }
std::string AppManager::GetWorldSceneNameEcoWithWorldIndex(int index) {
  return fmt::format("{}{}", WorldSceneNameEco, index);
}
std::string AppManager::WorldSceneNameForLevel(int holeNumber, bool energySaving) {
  return energySaving ? GetWorldSceneNameEco(holeNumber) : GetWorldSceneName(holeNumber);
}

bool AppManager::IsWorldSceneExist(const std::string& sceneName) {
  // An empty name asks for any world. The search is by substring, so "World" also matches eco
  // scenes such as "WorldE3".
  const std::string needle = sceneName.empty() ? WorldSceneName : sceneName;
  for (engine::Scene* s : engine::SceneManager::LoadedScenes())
    if (s != engine::SceneManager::PersistentScene() && s->name().find(needle) != std::string::npos) return true;
  // A world still being loaded counts as existing too.
  for (const std::string& n : engine::SceneManager::LoadingSceneNames())
    if (n.find(needle) != std::string::npos) return true;
  return false;
}

std::string AppManager::CurrentLoadedWorldSceneName() {
  for (engine::Scene* s : engine::SceneManager::LoadedScenes())
    if (s != engine::SceneManager::PersistentScene() && s->name().find(WorldSceneName) != std::string::npos)
      return s->name();
  return "";
}

// Takes the first loaded world, normal or eco; the active scene stays as it was when there is
// none.
void AppManager::SetActiveWorldScene() {
  for (engine::Scene* s : engine::SceneManager::LoadedScenes())
    if (s != engine::SceneManager::PersistentScene() && s->name().find(WorldSceneName) != std::string::npos) {
      engine::SceneManager::SetActiveScene(s);
      return;
    }
}

engine::AudioSource* AppManager::GetWorldAudioSource(int& worldIndexForSound) {
  // A player kept by an earlier course call wins over any search. Its index was saved with it,
  // because the object no longer lives in the scene that named it.
  if (engine::AudioSource* kept = audioSourceForCourse.Get()) {
    worldIndexForSound = tmpWorldIndexForSound;
    return kept;
  }
  auto indexOf = [this](const std::string& scene) {
    auto it = dicMappingSceneNameWorldNumber.find(scene);
    return it == dicMappingSceneNameWorldNumber.end() ? -1 : it->second;
  };
  if (AppPorts::Get().isCourse()) {
    if (engine::Scene* active = engine::SceneManager::GetActiveScene())
      for (engine::GameObject* g : active->GetRootGameObjects())
        if (auto* src = g->GetComponent<engine::AudioSource>()) {
          audioSourceForCourse = src;
          // In course mode the player must outlive its world scene so the music carries on;
          // DestroyAudioSourceForCourse ends that.
          engine::GameObject::DontDestroyOnLoad(g);
          tmpWorldIndexForSound = indexOf(active->name());
          worldIndexForSound = tmpWorldIndexForSound;
          return src;
        }
  } else {
    // Outside course mode nothing is kept: the player stays with its scene and is looked up again
    // on each call. Only root objects are examined.
    for (engine::Scene* s : engine::SceneManager::LoadedScenes()) {
      if (s == engine::SceneManager::PersistentScene() || s->name().find(WorldSceneName) == std::string::npos) continue;
      for (engine::GameObject* g : s->GetRootGameObjects())
        if (auto* src = g->GetComponent<engine::AudioSource>()) {
          worldIndexForSound = indexOf(s->name());
          return src;
        }
    }
  }
  worldIndexForSound = -1;
  return nullptr;
}

std::vector<OnOffByFrameRate*> AppManager::GetOnOffByFrameRates() {
  return engine::GameObject::FindObjectsOfType<OnOffByFrameRate>(true);
}

void AppManager::DestroyAudioSourceForCourse() {
  // Destroys the whole object, not just the component, as no scene unload will remove it. The
  // reset lets the next GetWorldAudioSource search afresh.
  if (engine::AudioSource* src = audioSourceForCourse.Get()) engine::Object::Destroy(src->gameObject());
  audioSourceForCourse.Reset();
}

}  // namespace kelvo
