#pragma once
// The named scenes of the game, registered with the engine's scene registry.
namespace kelvo {

// Registers "BaseScene", "Title", the dialog scenes and the hole's "Game" scene. Safe to call
// more than once.
void RegisterAllScenes();

inline constexpr const char* kInitSceneName = "Init";

// Starts a run: the first scene "Init" and the start-up initializer; the first scene moves on
// to "BaseScene" once the database files are in place.
void LaunchFirstScene();

}  // namespace kelvo
