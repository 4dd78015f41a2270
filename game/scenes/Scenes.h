#pragma once
// The named scenes of the game, registered with the engine's scene registry.
namespace kelvo {

// Registers "BaseScene", "Title", the dialog scenes and the hole's "Game" scene. Safe to call
// more than once.
void RegisterAllScenes();

// Starts a run: the start-up scene when there is one, else "BaseScene" as the only scene.
void LaunchFirstScene();

}  // namespace kelvo
