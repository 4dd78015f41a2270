#pragma once
// "BaseScene": the persistent base of a run. Its objects are the application-wide singletons:
// the application manager (with the fade layer and the common message dialog) and the sound
// manager. Each makes itself the one instance and survives every scene change.
namespace engine {
class Scene;
}

namespace kelvo {

inline constexpr const char* kBaseSceneName = "BaseScene";
void BuildBaseScene(engine::Scene& scene);

}  // namespace kelvo
