/*
 * Fades the tint of UI graphics and turns an image's settings into textured quads in the local
 * space of its rectangle. Image::Populate reads the sprite, fits the rectangle to its aspect if
 * asked, and then takes the sliced, filled or plain path. The fitted rectangle is a local copy, so
 * hit tests still use the whole rectangle. Both fades run through one tween handle, so a new fade
 * replaces the running one.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

namespace engine {

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

void Graphic::Awake() {
  if (!GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}

bool Graphic::HitTest(glm::vec2 local) const {
  auto* rt = rectTransform();
  return rt && rt->rect().Contains(local);
}

void Graphic::CrossFadeColor(const glm::vec4& target, float duration, bool ignoreTimeScale) {
  // The old tween must stop even when the new colour is set at once, or its next step would write
  // over the tint.
  fade_.Cancel();
  if (duration <= 0 || !gameObject()->activeInHierarchy()) {
    tint = target;
    return;
  }
  const glm::vec4 from = tint;
  // The callback reaches the graphic through this Ref and skips the write when it yields null, so
  // the tween holds no bare pointer to it.
  Ref<Graphic> self(this);
  fade_ = Tweens::Value(0.0f, 1.0f, duration,
                        [self, from, target](float t) {
                          if (Graphic* g = self.Get()) g->tint = from + (target - from) * t;
                        },
                        this)
              .SetRealtime(ignoreTimeScale);
}

// The target takes its red, green and blue from the tint as it is now, so a colour fade in
// progress stops at the shade it has reached and only alpha goes on changing.
void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
  glm::vec4 t = tint;
  t.a = alpha;
  CrossFadeColor(t, duration, ignoreTimeScale);
}

void Graphic::OnDestroy() { fade_.Cancel(); }

// ---- Image ---------------------------------------------------------------------------------

namespace {
// Where a ray from the centre at `angle` (radians, counter-clockwise from +x) leaves the rect.
glm::vec2 EdgePoint(const UIRect& r, float angle) {
  const glm::vec2 c = r.center(), h = r.size() * 0.5f;
  const glm::vec2 d{std::cos(angle), std::sin(angle)};
  // Distances along the ray to the vertical and the horizontal sides; the nearer one is where it
  // leaves. In a 200 x 100 rect at 45 degrees they are about 141 and 71, so the point is (50, 50)
  // from the centre, on the top edge. A ray parallel to a side gets 1e9, which never wins.
  const float tx = std::abs(d.x) > 1e-6f ? h.x / std::abs(d.x) : 1e9f;
  const float ty = std::abs(d.y) > 1e-6f ? h.y / std::abs(d.y) : 1e9f;
  return c + d * std::min(tx, ty);
}
}  // namespace

void Image::Populate(UIMesh& mesh) {
  auto* rt = rectTransform();
  if (!rt) return;
  UIRect r = rt->rect();
  const Texture* tex = sprite && sprite->texture ? sprite->texture.get() : nullptr;
  const glm::vec4 uv = sprite ? sprite->uv : glm::vec4(0, 0, 1, 1);
  // The size checks keep both ratios free of division by zero. A 200 x 100 sprite in a 100 x 100
  // rect has sa 2 against ra 1, so the height becomes 50, and a pivot of 0.5 puts 25 of the spare
  // 50 below it.
  if (preserveAspect && sprite && sprite->size.x > 0 && sprite->size.y > 0 && r.width > 0 && r.height > 0) {
    const float sa = sprite->size.x / sprite->size.y, ra = r.width / r.height;
    if (sa > ra) {
      const float h = r.width / sa;
      r.y += (r.height - h) * rt->pivot.y, r.height = h;
    } else {
      const float w = r.height * sa;
      r.x += (r.width - w) * rt->pivot.x, r.width = w;
    }
  }
  // Without a texture or any border there is nothing to slice, and the image ends up as the plain
  // rectangle at the end.
  if (type == ImageType::Sliced && sprite && tex &&
      (sprite->border.x + sprite->border.y + sprite->border.z + sprite->border.w) > 0) {
    // Borders: left, bottom, right, top (sprite pixels).
    const glm::vec4 b = sprite->border * borderScale;
    float l = b.x, bo = b.y, ri = b.z, to = b.w;
    // Borders that do not fit shrink together so they never cross: 30 + 30 in a width of 40 scales
    // both to 20, and the empty middle column is skipped below.
    const float kx = l + ri > r.width ? r.width / (l + ri) : 1, ky = bo + to > r.height ? r.height / (bo + to) : 1;
    l *= kx, ri *= kx, bo *= ky, to *= ky;
    const float xs[4] = {r.x, r.x + l, r.x + r.width - ri, r.x + r.width};
    const float ys[4] = {r.y, r.y + bo, r.y + r.height - to, r.y + r.height};
    const float tw = float(tex->width()), th = float(tex->height());
    // Texture coordinates use the unscaled border: borderScale changes how large a border is
    // drawn, not which texels it shows.
    const float us[4] = {uv.x, uv.x + sprite->border.x / tw, uv.z - sprite->border.z / tw, uv.z};
    // v runs from the top row: the bottom edge of the rect is v1.
    const float vs[4] = {uv.w, uv.w - sprite->border.y / th, uv.y + sprite->border.w / th, uv.y};
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) {
        if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
        const glm::vec2 p[4] = {{xs[i], ys[j]}, {xs[i], ys[j + 1]}, {xs[i + 1], ys[j + 1]}, {xs[i + 1], ys[j]}};
        const glm::vec2 u[4] = {{us[i], vs[j]}, {us[i], vs[j + 1]}, {us[i + 1], vs[j + 1]}, {us[i + 1], vs[j]}};
        mesh.Quad(p, u, color, tex);
      }
    return;
  }
  if (type == ImageType::Filled) {
    const float f = std::clamp(fillAmount, 0.0f, 1.0f);
    if (f <= 0) return;
    if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
      UIRect q = r;
      glm::vec4 u = uv;
      if (fillMethod == FillMethod::Horizontal) {
        q.width = r.width * f;
        // The uv range is cut along with the rect, so the picture is uncovered rather than
        // squeezed. At 0.25 of a width of 200 from the right, the quad starts 150 in and shows the
        // last quarter of the sprite.
        if (fillOrigin == 1) q.x = r.x + r.width - q.width, u.x = uv.z - (uv.z - uv.x) * f;
        else u.z = uv.x + (uv.z - uv.x) * f;
      } else {
        q.height = r.height * f;
        // v grows downwards, so a fill from the top keeps v0 and moves v1, while one from the
        // bottom keeps v1 and moves v0.
        if (fillOrigin == 1) q.y = r.y + r.height - q.height, u.w = uv.y + (uv.w - uv.y) * f;
        else u.y = uv.w - (uv.w - uv.y) * f;
      }
      mesh.Rect(q, u, color, tex);
      return;
    }
    // Radial: a fan from the centre, starting at the origin side.
    const float kPi = 3.14159265f;
    const float start[4] = {-kPi / 2, 0, kPi / 2, kPi};
    const float a0 = start[std::clamp(fillOrigin, 0, 3)];
    // Angles grow counter-clockwise, hence the negative sweep for a clockwise fill.
    const float sweep = 2 * kPi * f * (fillClockwise ? -1.0f : 1.0f);
    // The slice count follows the fill: a quarter gives 16 slices of about 5.6 degrees, a full
    // turn 64, and a sliver still gets 2.
    const int n = std::max(2, int(std::ceil(64 * f)));
    auto uvAt = [&](glm::vec2 p) {
      const glm::vec2 t = (p - r.min()) / glm::max(r.size(), glm::vec2(1e-6f));
      return glm::vec2(uv.x + (uv.z - uv.x) * t.x, uv.w + (uv.y - uv.w) * t.y);
    };
    const glm::vec2 c = r.center();
    std::vector<float> angles;
    for (int i = 0; i <= n; ++i) angles.push_back(a0 + sweep * float(i) / float(n));
    for (int i = 0; i < n; ++i) {
      const glm::vec2 p0 = EdgePoint(r, angles[size_t(i)]), p1 = EdgePoint(r, angles[size_t(i) + 1]);
      // The mesh takes only quads, so each triangle of the fan repeats its last corner.
      const glm::vec2 p[4] = {c, p0, p1, p1};
      const glm::vec2 u[4] = {uvAt(c), uvAt(p0), uvAt(p1), uvAt(p1)};
      mesh.Quad(p, u, color, tex);
    }
    return;
  }
  mesh.Rect(r, uv, color, tex);
}

bool Image::HitTest(glm::vec2 local) const {
  // An empty fill catches no touches; a partly filled one catches them over its whole rectangle.
  if (type == ImageType::Filled && fillAmount <= 0) return false;
  return Graphic::HitTest(local);
}

}  // namespace engine
