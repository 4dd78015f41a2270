#pragma once
// The "GameViewer" scene: a tournament hole built from a play log, with the ghost trail of
// every stroke (the title opens it with a log loaded).
namespace engine {
class Scene;
}

namespace kelvo {

inline constexpr const char* kGameViewerSceneName = "GameViewer";
void BuildGameViewerScene(engine::Scene& scene);
void RegisterGameViewerScene();

}  // namespace kelvo
