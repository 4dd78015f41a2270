/*
 * Each helper captures the field's present value and hands Tweens::Value a setter that writes
 * every interpolated value back into the component. The target is dereferenced straight away, so
 * it must not be null when a helper is called. Afterwards the setter goes through a Ref and skips
 * the write once the component is gone.
 */
#include "engine/ui/UITweens.h"

#include "engine/core/GameObject.h"

namespace engine {

TweenBuilder UITweens::AnchorPos(RectTransform* rt, glm::vec2 to, float seconds) {
  Ref<RectTransform> r(rt);
  const glm::vec2 from = rt->anchoredPosition;
  // The position travels as a vec3 with z 0, and the setter cuts it back to two components.
  return Tweens::Value(glm::vec3(from, 0), glm::vec3(to, 0), seconds,
                       [r](glm::vec3 v) {
                         if (RectTransform* p = r.Get()) p->SetAnchoredPosition(glm::vec2(v));
                       },
                       rt->gameObject());
}

TweenBuilder UITweens::Alpha(CanvasGroup* group, float to, float seconds) {
  Ref<CanvasGroup> g(group);
  return Tweens::Value(group->alpha, to, seconds,
                       [g](float a) {
                         if (CanvasGroup* p = g.Get()) p->alpha = a;
                       },
                       group->gameObject());
}

TweenBuilder UITweens::Color(Graphic* graphic, glm::vec4 to, float seconds) {
  Ref<Graphic> g(graphic);
  const glm::vec4 from = graphic->color;
  // The tween runs a 0 to 1 fraction and the setter mixes all four channels itself: red going from
  // 0.2 to 1.0 stands at 0.4 when t is 0.25.
  return Tweens::Value(0.0f, 1.0f, seconds,
                       [g, from, to](float t) {
                         if (Graphic* p = g.Get()) p->color = from + (to - from) * t;
                       },
                       graphic->gameObject());
}

TweenBuilder UITweens::Fill(Image* img, float to, float seconds) {
  Ref<Image> i(img);
  return Tweens::Value(img->fillAmount, to, seconds,
                       [i](float f) {
                         if (Image* p = i.Get()) p->fillAmount = f;
                       },
                       img->gameObject());
}

}  // namespace engine
