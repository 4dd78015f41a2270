/*
 * Assembles the advertising object in code and registers factories that create the same components
 * from stored scene data. The code path adds adapters and manager together, while each factory
 * adds a single component, so stored data has to put the adapters on the manager's own object,
 * where TakeAdapters looks for them.
 */
#include "game/ads/AdsComponents.h"

#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "game/ads/AdsManager.h"
#include "game/ads/HouseAdsAdapter.h"
#include "game/ads/UmpManager.h"

namespace kelvo {

AdsManager* AddAdsComponents(engine::GameObject& go) {
  // The adapters go on before the manager, so they are already present when it collects them.
  for (int32_t n : {kAdNetworkPrimary, kAdNetworkMediation, kAdNetworkThird}) go.AddComponent<HouseAdsAdapter>(n);
  return go.AddComponent<AdsManager>();
}

AdsManager* CreateAdsManagerObject(engine::Transform* parent) {
  engine::GameObject* go = engine::GameObject::Create("AdsManager", parent);
  return AddAdsComponents(*go);
}

void RegisterAdsComponents() {
  engine::ComponentRegistry::Register("AdsManager", [](engine::GameObject& g, const nlohmann::json&) -> engine::Component* {
    return g.AddComponent<AdsManager>();
  });
  engine::ComponentRegistry::Register("HouseAdsAdapter", [](engine::GameObject& g, const nlohmann::json& f) -> engine::Component* {
    int32_t n = kAdNetworkPrimary;
    // Only an integer is accepted; a missing field or the string "9" leaves the adapter on network
    // 6.
    if (f.is_object() && f.contains("network") && f["network"].is_number_integer()) n = f["network"].get<int32_t>();
    return g.AddComponent<HouseAdsAdapter>(n);
  });
  engine::ComponentRegistry::Register("UmpManager", [](engine::GameObject& g, const nlohmann::json&) -> engine::Component* {
    return g.AddComponent<UmpManager>();
  });
}

}  // namespace kelvo
