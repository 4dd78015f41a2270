#pragma once
// The scenes of the selection dialogs: "LevelSelect" and "BallSelect", each loaded over the
// screen that opens it.
namespace engine {
class Scene;
}

namespace kelvo {

inline constexpr const char* kLevelSelectSceneName = "LevelSelect";
inline constexpr const char* kBallSelectSceneName = "BallSelect";
void BuildLevelSelectScene(engine::Scene& scene);
void BuildBallSelectScene(engine::Scene& scene);
void RegisterDialogScenes();

}  // namespace kelvo
