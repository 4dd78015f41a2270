#include "game/data/DataComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "game/core/InitSceneController.h"
#include "game/core/StartupInitializer.h"
#include "game/data/DataManager.h"

namespace kelvo {

void RegisterDataComponents() {
  // None of them has fields to set: their state comes from storage and the folders.
  engine::ComponentRegistry::Register("DataManager", [](engine::GameObject& owner, const nlohmann::json&) {
    return owner.AddComponent<DataManager>();
  });
  engine::ComponentRegistry::Register("StartupInitializer", [](engine::GameObject& owner, const nlohmann::json&) {
    return owner.AddComponent<StartupInitializer>();
  });
  engine::ComponentRegistry::Register("InitSceneController", [](engine::GameObject& owner, const nlohmann::json&) {
    return owner.AddComponent<InitSceneController>();
  });
}

}  // namespace kelvo
