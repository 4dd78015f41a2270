#pragma once
// "Title": for now a plain screen with the game's name and one button that plays the highest
// open level (the full title screen with its menu comes later).
#include "engine/core/Component.h"

namespace engine {
class Scene;
}

namespace kelvo {

class UiButton;

inline constexpr const char* kTitleSceneName = "Title";
void BuildTitleScene(engine::Scene& scene);

class SimpleTitleController : public engine::Component {
 public:
  UiButton* buttonPlay = nullptr;

  void Awake() override;
  void Start() override;
  void OnClickPlay();

 private:
  bool going_ = false;
};

}  // namespace kelvo
