/*
 * Gathers quads into shared vertex and index lists, divided into commands that each cover a run of
 * indices with one texture and clip. SetState comes before the quads it applies to, and AddQuad
 * extends the last command. Overlay sources are kept apart as plain pointers, without duplicates,
 * and must be removed before they are destroyed.
 */
#include "engine/render/Overlay.h"

#include <algorithm>
#include <cmath>

namespace engine {

void OverlayDrawList::SetState(const Texture* texture, bool clip, const ScreenRect& clipRect) {
  if (!commands.empty()) {
    OverlayCommand& c = commands.back();
    if (c.texture == texture && c.clip == clip && (!clip || c.clipRect == clipRect)) return;
    // No quad uses this command yet, so it is rewritten instead of leaving an empty one behind.
    if (c.indexCount == 0) {
      c.texture = texture;
      c.clip = clip;
      c.clipRect = clipRect;
      return;
    }
  }
  OverlayCommand c;
  c.texture = texture;
  c.clip = clip;
  c.clipRect = clipRect;
  c.firstIndex = uint32_t(indices.size());
  commands.push_back(c);
}

void OverlayDrawList::AddQuad(const glm::vec2 p[4], const glm::vec2 uv[4], uint32_t color) {
  if (commands.empty()) SetState(nullptr, false, {});
  const uint32_t base = uint32_t(vertices.size());
  for (int i = 0; i < 4; ++i) vertices.push_back({p[i], uv[i], color});
  indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  commands.back().indexCount += 6;
}

uint32_t PackColor(const glm::vec4& c) {
  auto b = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  // Opaque red (1, 0, 0, 1) becomes 0xFF0000FF.
  return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}

namespace {
std::vector<OverlaySource*>& Sources() {
  static std::vector<OverlaySource*> s;
  return s;
}
}  // namespace

void AddOverlaySource(OverlaySource* s) {
  if (std::find(Sources().begin(), Sources().end(), s) == Sources().end()) Sources().push_back(s);
}
void RemoveOverlaySource(OverlaySource* s) { std::erase(Sources(), s); }
const std::vector<OverlaySource*>& OverlaySources() { return Sources(); }

}  // namespace engine
