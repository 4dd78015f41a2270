/*
 * Swaps the world scene shown beside a course and finds tagged objects inside a built course. The
 * swap is asynchronous: it starts a load and finishes in a callback, so the caller's name field
 * changes once at the call and again later. Both finders accept a tagged object only when its
 * enclosing course builder is the one asked for, which keeps apart several courses loaded
 * together.
 */
#include "game/play/HoleSetup.h"

#include "engine/core/GameObject.h"
#include "engine/base/Log.h"
#include "engine/core/Scene.h"
#include "game/physics/CourseBuilder.h"
#include "game/physics/HoleNumber.h"
#include "game/play/GameCamera.h"
#include "game/play/HoleServices.h"

namespace kelvo::hole_setup {

void ShowWorldScene(engine::Component& owner, const std::string& wanted, std::string& loadedWorldName,
                    const char* logTag) {
  // Any earlier value of the field is overwritten here; the name stored now is the scene that the
  // callback unloads.
  loadedWorldName = hole_app::CurrentLoadedWorldSceneName();
  if (loadedWorldName == wanted) {
    hole_app::SetActiveWorldScene();
    return;
  }
  auto op = engine::SceneManager::LoadSceneAsync(wanted, engine::LoadSceneMode::Additive);
  if (!op) {
    KLOG_WARN(logTag, "world scene '{}' is not available", wanted);
    return;
  }
  engine::Ref<engine::Component> self(&owner);
  std::string* loaded = &loadedWorldName;
  op->completed = [self, loaded, wanted] {
    // `loaded` points into the owner, so this test must come before any use of it.
    if (!self) return;
    // The new scene becomes active before the old one is unloaded, so the active scene is not the
    // one being removed.
    engine::SceneManager::SetActiveScene(engine::SceneManager::GetSceneByName(wanted));
    if (!loaded->empty()) hole_app::UnloadScene(*loaded);
    loaded->clear();
  };
}

GameCamera* FindCourseCamera(const CourseBuilder* builder) {
  for (engine::GameObject* g : engine::GameObject::FindGameObjectsWithTag("CourseCamera")) {
    if (g->GetComponentInParent<CourseBuilder>() != builder) continue;
    GameCamera* cam = g->GetComponent<GameCamera>();
    if (!cam) {
      cam = g->AddComponent<GameCamera>();
      cam->isCourseCamera = true;
    }
    return cam;
  }
  return nullptr;
}

HoleNumber* FindHoleNumberSign(const CourseBuilder* builder, engine::GameObject** objectOut) {
  for (engine::GameObject* g : engine::GameObject::FindGameObjectsWithTag("HoleNumber")) {
    if (g->GetComponentInParent<CourseBuilder>() != builder) continue;
    if (objectOut) *objectOut = g;
    auto* sign = g->GetComponent<HoleNumber>();
    // The object has already gone to objectOut, so a caller can receive the object and still get
    // null for its sign.
    return sign && sign->textHoleNumbers.size() == 2 ? sign : nullptr;
  }
  return nullptr;
}

}  // namespace kelvo::hole_setup
