#pragma once
// InitSceneController: the only component of the first scene. It waits until the database
// files are in place (StartupInitializer::IsInitialized, checked every 0.05 s) and then
// replaces the first scene by "BaseScene", whose singletons start the application.
#include "engine/core/Component.h"

namespace kelvo {

class InitSceneController : public engine::Component {
 public:
  static constexpr float kPollSeconds = 0.05f;

  void Start() override;
  // Loads "BaseScene" as the only scene.
  void MoveBaseScene();

 private:
  void Check();
  bool moved_ = false;
};

}  // namespace kelvo
