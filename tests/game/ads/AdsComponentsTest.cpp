/*
 * Checks that the advertising object is built with its networks, that a single manager stays in
 * place, and that its components can be created by name from stored data.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/ads/AdsComponents.h"
#include "game/ads/AdsManager.h"
#include "game/ads/HouseAdsAdapter.h"

namespace kelvo {
namespace {

TEST(AdsComponents, TheAdvertisingObjectHasItsThreeNetworksAndOneManager) {
  engine::Engine e;
  AdsManager* first = CreateAdsManagerObject();
  e.Step(1 / 60.f);
  ASSERT_EQ(AdsManager::Instance, first);
  for (int32_t n : {6, 7, 9}) {
    ASSERT_NE(first->Network(n), nullptr) << n;
    EXPECT_EQ(first->Network(n)->networkNumber(), n);
  }
  EXPECT_EQ(first->Network(8), nullptr);

  // A second advertising object (a base scene opened twice) removes itself.
  AdsManager* second = CreateAdsManagerObject();
  // The reference turns false once the object is destroyed, which the raw pointer could not show.
  // The removal takes effect by the end of the next step.
  engine::Ref<engine::GameObject> secondObject(second->gameObject());
  e.Step(1 / 60.f);
  EXPECT_EQ(AdsManager::Instance, first);
  EXPECT_FALSE(secondObject);
}

TEST(AdsComponents, TypesByNameForScenesStoredAsData) {
  engine::Engine e;
  RegisterAdsComponents();
  auto* go = engine::GameObject::Create("ads");
  // The JSON parameters reach the adapter: its network number comes from the data, not from a
  // constructor call here.
  auto* c = engine::ComponentRegistry::Create("HouseAdsAdapter", *go, nlohmann::json{{"network", 9}});
  auto* a = dynamic_cast<HouseAdsAdapter*>(c);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->networkNumber(), 9);
  EXPECT_TRUE(engine::ComponentRegistry::Has("AdsManager"));
  EXPECT_TRUE(engine::ComponentRegistry::Has("UmpManager"));
}

}  // namespace
}  // namespace kelvo
