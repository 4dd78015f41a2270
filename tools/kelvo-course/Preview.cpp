/*
 * Draws a course as a PNG seen straight from above. The records are written to bytes and loaded
 * through the course builder, the resulting meshes are flattened into world-space triangles, and
 * these are rasterised in software with a height buffer. Two passes are needed because the scale
 * depends on the bounds of all triangles, which are known only after the first.
 */
#include "Preview.h"

#include "engine/core/Engine.h"
#include "engine/render/Bitmap.h"
#include "engine/render/MeshRenderer.h"
#include "game/physics/CourseBuilder.h"
#include "game/scenes/RegisterComponents.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelvo_tool {
namespace {

// One triangle with its corners already in world space, so the drawing pass needs neither mesh nor
// matrix.
struct Tri {
  glm::vec3 a, b, c;
  glm::vec4 color;
};

// Clamps before scaling, as a value above 1 would not fit a byte, and rounds to nearest: 0.5 gives
// 128.
uint8_t Channel(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

}  // namespace

// Returns false with error set if there is nothing to draw or the file cannot be written. A build
// that stopped part way still gives a picture, and summary then carries the reason.
bool WriteCoursePreview(const std::vector<kelvo::CourseRecord>& records, const std::string& pngPath,
                        const PreviewOptions& options, std::string& error, std::string& summary) {
  engine::Engine engine;
  kelvo::RegisterAllComponents();
  auto* builder = engine::GameObject::Create("CourseBuilder")->AddComponent<kelvo::CourseBuilder>();
  builder->RegisterSubDataReaders();
  const std::vector<uint8_t> plain = kelvo::WriteCourseRecords(records);
  kelvo::CourseBuildReport rep = builder->LoadCourseRecords(plain);

  std::vector<Tri> tris;
  // Starting from inverted extremes lets the first corner set both bounds.
  glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
  for (engine::MeshRenderer* r : engine::MeshRenderer::All()) {
    // Only the first material counts. Nearly transparent meshes are left out here, so they do not
    // widen the picture either.
    if (!r->mesh || r->materials.empty() || r->materials[0].color.a <= 0.01f) continue;
    const glm::mat4 m = r->transform()->localToWorldMatrix();
    const auto& v = r->mesh->vertices;
    const auto& idx = r->mesh->indices;
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
      if (idx[i] >= v.size() || idx[i + 1] >= v.size() || idx[i + 2] >= v.size()) continue;
      Tri t{glm::vec3(m * glm::vec4(v[idx[i]].position, 1)), glm::vec3(m * glm::vec4(v[idx[i + 1]].position, 1)),
            glm::vec3(m * glm::vec4(v[idx[i + 2]].position, 1)), r->materials[0].color};
      for (const glm::vec3& p : {t.a, t.b, t.c}) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
      }
      tris.push_back(t);
    }
  }
  if (tris.empty()) {
    error = rep.ok ? "the course draws nothing" : rep.error;
    return false;
  }
  // The minimum span keeps the division below away from zero. With maxSize 800, margin 20 and
  // spans of 4 by 10, inner is 760, ppu is 76 and the image is 344 by 800.
  const float spanX = std::max(hi.x - lo.x, 0.1f), spanZ = std::max(hi.z - lo.z, 0.1f);
  const int inner = std::max(16, options.maxSize - 2 * options.margin);
  const float ppu = inner / std::max(spanX, spanZ);
  const int w = int(std::ceil(spanX * ppu)) + 2 * options.margin;
  const int h = int(std::ceil(spanZ * ppu)) + 2 * options.margin;
  engine::Bitmap img(w, h);
  // Holds the height drawn at each pixel, starting below everything, so the highest surface wins.
  std::vector<float> depth(size_t(w) * size_t(h), -std::numeric_limits<float>::max());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = img.at(x, y);
      p[0] = 34, p[1] = 40, p[2] = 52, p[3] = 255;
    }
  // +X to the right, +Z up the picture (the direction of play on straight pieces).
  auto toPx = [&](const glm::vec3& p) {
    return glm::vec2((p.x - lo.x) * ppu + options.margin, (hi.z - p.z) * ppu + options.margin);
  };
  const glm::vec3 light = glm::normalize(glm::vec3(-0.4f, 1.0f, 0.3f));
  for (const Tri& t : tris) {
    glm::vec3 n = glm::cross(t.b - t.a, t.c - t.a);
    const float len = glm::length(n);
    if (len < 1e-9f) continue;
    n /= len;
    // The absolute value makes the shade independent of the winding; it runs from 0.45 to 1.
    const float shade = 0.45f + 0.55f * std::abs(glm::dot(n, light));
    const glm::vec2 a = toPx(t.a), b = toPx(t.b), c = toPx(t.c);
    const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (std::abs(area) < 1e-6f) continue;  // seen edge-on from above
    const int x0 = std::max(0, int(std::floor(std::min({a.x, b.x, c.x}))));
    const int x1 = std::min(w - 1, int(std::ceil(std::max({a.x, b.x, c.x}))));
    const int y0 = std::max(0, int(std::floor(std::min({a.y, b.y, c.y}))));
    const int y1 = std::min(h - 1, int(std::ceil(std::max({a.y, b.y, c.y}))));
    const uint8_t rgb[3] = {Channel(t.color.r * shade), Channel(t.color.g * shade), Channel(t.color.b * shade)};
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const glm::vec2 p(x + 0.5f, y + 0.5f);
        // Barycentric weights of the pixel centre. Dividing by the signed area makes them positive
        // inside for either winding, and the same weights interpolate the height.
        const float w0 = ((b.x - p.x) * (c.y - p.y) - (b.y - p.y) * (c.x - p.x)) / area;
        const float w1 = ((c.x - p.x) * (a.y - p.y) - (c.y - p.y) * (a.x - p.x)) / area;
        const float w2 = 1.0f - w0 - w1;
        if (w0 < 0 || w1 < 0 || w2 < 0) continue;
        const float height = w0 * t.a.y + w1 * t.b.y + w2 * t.c.y;
        float& d = depth[size_t(y) * size_t(w) + size_t(x)];
        if (height < d) continue;
        d = height;
        uint8_t* px = img.at(x, y);
        const float alpha = t.color.a;
        // Blends with what is already there: alpha 0.5 of 200 over the background's 34 gives 117.
        for (int k = 0; k < 3; ++k) px[k] = uint8_t(px[k] * (1 - alpha) + rgb[k] * alpha);
      }
  }
  if (!engine::WritePng(pngPath, img)) {
    error = "cannot write " + pngPath;
    return false;
  }
  summary = fmt::format("{} × {} pixels, {:.1f} × {:.1f} units, {} triangles, {} objects{}", w, h, spanX, spanZ,
                        tris.size(), rep.created, rep.ok ? "" : " (stopped: " + rep.error + ")");
  return true;
}

}  // namespace kelvo_tool
