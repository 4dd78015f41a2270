#pragma once
// The scenes of the settings dialog and of the three small dialogs: "Settings", "Help", "Hint"
// and "CannotPlay", each loaded over the screen that opens it.
namespace engine {
class Scene;
}

namespace kelvo {

void BuildSettingsScene(engine::Scene& scene);
void BuildHelpScene(engine::Scene& scene);
void BuildHintScene(engine::Scene& scene);
void BuildCannotPlayScene(engine::Scene& scene);
void RegisterSettingsScenes();

}  // namespace kelvo
