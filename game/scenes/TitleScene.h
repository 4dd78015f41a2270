#pragma once
// "Title": the hub of the game — the circling background level, the logo, the ticket counter,
// the Play button and the menu, run by TitleController (game/title).
#include "engine/core/Component.h"

namespace engine {
class Scene;
}

namespace kelvo {

inline constexpr const char* kTitleSceneName = "Title";
void BuildTitleScene(engine::Scene& scene);

}  // namespace kelvo
