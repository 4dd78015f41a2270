#include "game/data/DataComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "game/data/DataManager.h"

namespace kelvo {

void RegisterDataComponents() {
  // No fields to set: its state comes from storage and the folders.
  engine::ComponentRegistry::Register("DataManager", [](engine::GameObject& owner, const nlohmann::json&) {
    return owner.AddComponent<DataManager>();
  });
}

}  // namespace kelvo
