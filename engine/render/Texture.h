#pragma once
// A picture for materials and the UI: CPU pixels that the renderer uploads when their version
// changes; and sprites (a texture region with borders for nine-slice drawing).
#include "engine/render/GpuResource.h"
#include "engine/render/Bitmap.h"

#include <glm/glm.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class FilterMode { Point, Bilinear };
enum class WrapMode { Clamp, Repeat };

class Texture {
 public:
  Texture() = default;
  explicit Texture(Bitmap image) : image_(std::move(image)) {}

  // nullptr (and an error in the log) when the file cannot be read. Cached by path.
  static std::shared_ptr<Texture> Load(const std::string& path);
  // A 1 x 1 white texture.
  static std::shared_ptr<Texture> White();

  // A width x height picture whose pixels `draw` makes when they are first read (image(),
  // mutableImage()): shapes drawn in code cost nothing in a run that never shows them.
  static std::shared_ptr<Texture> Deferred(int width, int height, std::function<Bitmap()> draw);

  // A picture of coverage only, one byte a pixel, drawn as white with that byte as alpha (glyph
  // pages): a quarter of the memory of RGBA, on the CPU and on the GPU. image() stays empty.
  static std::shared_ptr<Texture> Coverage(int width, int height);

  int width() const { return coverageOnly() ? coverageWidth_ : draw_ ? drawWidth_ : image_.width; }
  int height() const { return coverageOnly() ? coverageHeight_ : draw_ ? drawHeight_ : image_.height; }
  const Bitmap& image() const {
    if (draw_) DrawNow();
    return image_;
  }
  bool coverageOnly() const { return coverageWidth_ > 0; }
  bool empty() const {
    return coverageOnly() ? coverageHeight_ <= 0 : draw_ ? drawWidth_ <= 0 || drawHeight_ <= 0 : image_.empty();
  }
  // Rows top to bottom, width() bytes a row. Edit, then call MarkChanged().
  const std::vector<uint8_t>& coverage() const { return coverage_; }
  uint8_t* coverageAt(int x, int y) { return &coverage_[size_t(y) * size_t(coverageWidth_) + size_t(x)]; }
  // Changing the pixels: edit through mutableImage() and then call MarkChanged().
  Bitmap& mutableImage() {
    if (draw_) DrawNow();
    return image_;
  }
  void MarkChanged() { ++version_; }
  void SetImage(Bitmap image) {
    draw_ = nullptr;
    image_ = std::move(image);
    ++version_;
  }
  unsigned version() const { return version_; }

  FilterMode filter = FilterMode::Bilinear;
  WrapMode wrap = WrapMode::Clamp;
  bool mipmaps = false;
  std::string name;

  mutable std::unique_ptr<GpuResource> gpu;

 private:
  void DrawNow() const;

  mutable Bitmap image_;
  mutable std::function<Bitmap()> draw_;  // set until a deferred picture is drawn
  int drawWidth_ = 0, drawHeight_ = 0;
  std::vector<uint8_t> coverage_;
  int coverageWidth_ = 0, coverageHeight_ = 0;
  unsigned version_ = 1;
};

// A region of a texture. `border` (left, bottom, right, top, in texture pixels) marks the
// parts kept unscaled when an image draws it sliced.
struct Sprite {
  std::shared_ptr<Texture> texture;
  glm::vec4 uv{0, 0, 1, 1};      // u0, v0, u1, v1 (v0 at the top row)
  glm::vec4 border{0, 0, 0, 0};  // left, bottom, right, top in pixels
  glm::vec2 size{0, 0};          // pixel size of the region
  float pixelsPerUnit = 100.0f;
  std::string name;

  static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture> t, glm::vec4 border = {});
  // nullptr when the file cannot be read.
  static std::shared_ptr<Sprite> Load(const std::string& path, glm::vec4 border = {});
  // Shapes drawn in code, so screens look finished without picture files:
  // "white", "circle", "ring", "rounded" (sliced), "roundedOutline" (sliced), "arrow", "triangle".
  static std::shared_ptr<Sprite> BuiltIn(const std::string& name);
};

}  // namespace engine
