#pragma once
// Easing curves: map linear progress t in [0, 1] to eased progress.
namespace engine {

enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InSine,
  OutSine,
  InOutSine,
  InBack,
  OutBack,  // overshoots the end, then settles ("overshooting")
  InOutBack,
  OutBounce,  // bounces at the end ("bouncing")
  InBounce,
  OutElastic,
};

float Evaluate(Ease ease, float t);

}  // namespace engine
