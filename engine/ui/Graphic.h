#pragma once
// Something a canvas draws: a colour, a tint that buttons and fades animate, and whether it
// catches touches. Subclasses fill a list of quads in their rectangle's local space.
#include "engine/core/Component.h"
#include "engine/render/Texture.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"

#include <glm/glm.hpp>

#include <vector>

namespace engine {

struct UIQuad {
  glm::vec2 pos[4];  // bottom-left, top-left, top-right, bottom-right (local units)
  glm::vec2 uv[4];
  glm::vec4 color;
  const Texture* texture;
};

struct UIMesh {
  std::vector<UIQuad> quads;
  void Quad(const glm::vec2 p[4], const glm::vec2 uv[4], const glm::vec4& color, const Texture* t) {
    UIQuad q;
    for (int i = 0; i < 4; ++i) q.pos[i] = p[i], q.uv[i] = uv[i];
    q.color = color;
    q.texture = t;
    quads.push_back(q);
  }
  // An axis-aligned rectangle with a uv rectangle (u0, v0 top, u1, v1 bottom).
  void Rect(const UIRect& r, const glm::vec4& uv, const glm::vec4& color, const Texture* t) {
    const glm::vec2 p[4] = {{r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height},
                            {r.x + r.width, r.y}};
    const glm::vec2 u[4] = {{uv.x, uv.w}, {uv.x, uv.y}, {uv.z, uv.y}, {uv.z, uv.w}};
    Quad(p, u, color, t);
  }
};

class Graphic : public Component {
 public:
  glm::vec4 color{1, 1, 1, 1};
  bool raycastTarget = true;
  // Multiplies the colour; selectables animate it between their state colours.
  glm::vec4 tint{1, 1, 1, 1};

  RectTransform* rectTransform() const;
  virtual void Populate(UIMesh& mesh) = 0;
  // Whether a point in local units hits this graphic (the rectangle by default).
  virtual bool HitTest(glm::vec2 local) const;

  // Animates the tint to `target` (instantly when duration is 0).
  void CrossFadeColor(const glm::vec4& target, float duration, bool ignoreTimeScale = true);
  void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale = true);

  void Awake() override;
  void OnDestroy() override;

 private:
  TweenHandle fade_;
};

}  // namespace engine
