#pragma once
// A UI picture: a sprite (or a plain colour without one), drawn stretched, nine-sliced or
// partly filled (bars, timers, radial gauges).
#include "engine/ui/Graphic.h"

#include <memory>

namespace engine {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
 public:
  std::shared_ptr<Sprite> sprite;
  ImageType type = ImageType::Simple;
  bool preserveAspect = false;
  FillMethod fillMethod = FillMethod::Horizontal;
  // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom, 1 right, 2 top, 3 left.
  int fillOrigin = 0;
  float fillAmount = 1.0f;
  bool fillClockwise = true;
  float borderScale = 1.0f;  // slice borders in canvas units per sprite pixel

  void SetSprite(std::shared_ptr<Sprite> s) { sprite = std::move(s); }
  void Populate(UIMesh& mesh) override;
  bool HitTest(glm::vec2 local) const override;
};

}  // namespace engine
