#pragma once
// The "Game" scene: one hole. Its builder lays out the controller, the course builder, the
// ball camera and the screen elements the controller drives, and wires them together.
namespace engine {
class Scene;
}

namespace kelvo {

inline constexpr const char* kGameSceneName = "Game";

// Builds the scene's root objects (the scene builder registered under "Game").
void BuildGameScene(engine::Scene& scene);
// Registers "Game" with the scene manager.
void RegisterGameScene();

}  // namespace kelvo
