#pragma once
// Building the advertising object: the advertising manager with its three network adapters.
namespace engine {
class GameObject;
class Transform;
}

namespace kelvo {

class AdsManager;

// Creates "AdsManager" (under `parent`, or as a root of the scene being built) with the three
// house-ads adapters for the networks 6, 7 and 9 and the manager.
AdsManager* CreateAdsManagerObject(engine::Transform* parent = nullptr);
// Adds the adapters and the manager to an existing object.
AdsManager* AddAdsComponents(engine::GameObject& go);

// Registers AdsManager, HouseAdsAdapter and UmpManager for scenes stored as data.
void RegisterAdsComponents();

}  // namespace kelvo
