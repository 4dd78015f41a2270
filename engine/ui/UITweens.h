#pragma once
// Tween helpers for UI fields (start values are taken when the tween is made).
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"

namespace engine {

struct UITweens {
  static TweenBuilder AnchorPos(RectTransform* rt, glm::vec2 to, float seconds);
  static TweenBuilder Alpha(CanvasGroup* group, float to, float seconds);
  static TweenBuilder Color(Graphic* g, glm::vec4 to, float seconds);
  static TweenBuilder Fill(Image* img, float to, float seconds);
};

}  // namespace engine
