#pragma once
// The pause and game-over screens of the game screen: the pause button, the pause panel with
// resume, and the game-over panel with retry and quit. The controller opens and closes them
// (GameControllerPause.cpp, GameControllerResult.cpp); this file only builds them.

namespace engine {
class Transform;
}

namespace kelvo {

class GameController;

// Builds the pause button and the pause screen under `root` and wires them to the controller
// (its `canvGpPause`).
void BuildPauseAndGameOverScreens(GameController* gc, engine::Transform* root);

}  // namespace kelvo
