#pragma once
// "Shop": the shop dialog scene loaded over the current screen.
namespace engine {
class Scene;
}

namespace kelvo {

inline constexpr const char* kShopSceneName = "Shop";
void BuildShopScene(engine::Scene& scene);

}  // namespace kelvo
