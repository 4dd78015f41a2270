/*
 * Makes textures and sprites from PNG files or from shapes computed in code, putting off the pixel
 * work. Load and BuiltIn settle the size at once and hand Deferred a function that yields the
 * pixels; DrawNow runs it later and keeps the result. Built-in shapes are signed distances,
 * negative inside, which Cover turns into alpha over white. File textures are cached weakly,
 * built-in sprites for the life of the program.
 */
#include "engine/render/Texture.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

namespace engine {

std::shared_ptr<Texture> Texture::Load(const std::string& path) {
  // Weak pointers let a texture go once its last user drops it; the next Load of that path finds
  // the entry expired, reads the file again and replaces it. Failed loads are not stored, so they
  // are tried again on each call.
  static std::map<std::string, std::weak_ptr<Texture>> cache;
  if (auto it = cache.find(path); it != cache.end())
    if (auto t = it->second.lock()) return t;
  // The file is read and its header checked now; its pixels are decoded when they are first
  // read, so a program that never draws (the hole simulator) never decodes them.
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    KLOG_ERROR("render", "cannot open {}", path);
    return nullptr;
  }
  // The compressed bytes sit behind a shared pointer, so copying the function that captures them
  // does not copy the file.
  auto data = std::make_shared<std::vector<uint8_t>>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  int width = 0, height = 0;
  if (!PngSize(data->data(), data->size(), width, height)) return nullptr;
  auto t = Deferred(width, height, [data, path] {
    Bitmap img;
    // A file whose header reads but whose pixels do not decode shows as one white pixel.
    if (!DecodePng(data->data(), data->size(), img)) {
      KLOG_ERROR("render", "{} shows as white: its pixels do not decode", path);
      img = Bitmap(1, 1, 0xffffffffu);
    }
    return img;
  });
  t->name = path;
  cache[path] = t;
  return t;
}

std::shared_ptr<Texture> Texture::Coverage(int width, int height) {
  auto t = std::make_shared<Texture>();
  t->coverageWidth_ = std::max(width, 1);
  t->coverageHeight_ = std::max(height, 1);
  // One zero byte per pixel, meaning nothing covered yet. The sides are at least 1, and widening
  // to size_t before multiplying keeps a large area from overflowing int.
  t->coverage_.assign(size_t(t->coverageWidth_) * size_t(t->coverageHeight_), 0);
  return t;
}

std::shared_ptr<Texture> Texture::Deferred(int width, int height, std::function<Bitmap()> draw) {
  auto t = std::make_shared<Texture>();
  t->drawWidth_ = width;
  t->drawHeight_ = height;
  t->draw_ = std::move(draw);
  return t;
}

// Needs a pending draw function, since calling an empty std::function throws. The function is
// moved out and the member cleared before the call, so it runs once, and what it captured, such as
// a file's bytes, can be freed on return.
void Texture::DrawNow() const {
  auto draw = std::move(draw_);
  draw_ = nullptr;
  image_ = draw();
}

std::shared_ptr<Texture> Texture::White() {
  static std::shared_ptr<Texture> white = [] {
    auto t = std::make_shared<Texture>(Bitmap(1, 1, 0xffffffffu));
    t->name = "white";
    return t;
  }();
  return white;
}

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture> t, glm::vec4 border) {
  if (!t) return nullptr;
  auto s = std::make_shared<Sprite>();
  s->size = {float(t->width()), float(t->height())};
  s->border = border;
  s->name = t->name;
  // Moved last, because the lines above still read the size and name through `t`.
  s->texture = std::move(t);
  return s;
}

std::shared_ptr<Sprite> Sprite::Load(const std::string& path, glm::vec4 border) {
  return FromTexture(Texture::Load(path), border);
}

namespace {
// Coverage of a signed distance (negative inside) with a one-pixel soft edge.
float Cover(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }

// Signed distance to a box centred on the origin with half sizes hw and hh and corner radius r:
// the distance to a box shrunk by r, less r. With 31, 31, 24 the shrunk half size is 7, so the
// point (31, 0) gives 24 - 24 = 0, on the edge, and the centre gives -7 - 24 = -31.
float RoundedBoxDist(float px, float py, float hw, float hh, float r) {
  const float qx = std::abs(px) - (hw - r), qy = std::abs(py) - (hh - r);
  const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

// Draws an n by n picture by asking `dist` at each pixel's centre, with the origin in the middle,
// y up and h as half the side. For n = 128 the top-left pixel is asked at (-63.5, 63.5). Colour
// stays white throughout; only alpha varies.
Bitmap Shape(int n, float (*dist)(float, float, float)) {
  Bitmap img(n, n, 0xffffff00u);
  const float h = n * 0.5f;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float a = Cover(dist(x + 0.5f - h, h - (y + 0.5f), h));
      img.at(x, y)[3] = uint8_t(std::lround(a * 255));
    }
  return img;
}

// Distance to the segment from a to b: t is how far along the nearest point lies, clamped so that
// beyond the ends the end point counts. The two ends must differ, or the division is by zero.
float SegDist(float px, float py, float ax, float ay, float bx, float by) {
  const float vx = bx - ax, vy = by - ay, wx = px - ax, wy = py - ay;
  const float t = std::clamp((wx * vx + wy * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
  const float dx = wx - t * vx, dy = wy - t * vy;
  return std::sqrt(dx * dx + dy * dy);
}

// Signed distance to a convex polygon given counter-clockwise.
float PolyDist(float px, float py, const float* xs, const float* ys, int n) {
  float d = 1e9f;
  bool inside = true;
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    d = std::min(d, SegDist(px, py, xs[i], ys[i], xs[j], ys[j]));
    // Negative when the point lies to the right of this edge. In counter-clockwise order the
    // inside is to the left of each edge, so a single negative means outside.
    const float cross = (xs[j] - xs[i]) * (py - ys[i]) - (ys[j] - ys[i]) * (px - xs[i]);
    if (cross < 0) inside = false;
  }
  return inside ? -d : d;
}
}  // namespace

namespace {

// The pixels of a built-in shape (see Sprite::BuiltIn); empty for an unknown name.
Bitmap DrawBuiltIn(const std::string& name) {
  Bitmap img;
  const int n = 128;
  if (name == "white") {
    img = Bitmap(4, 4, 0xffffffffu);
  } else if (name == "circle") {
    // Radius 63 in a 128 picture leaves a pixel of room for the soft edge.
    img = Shape(n, [](float x, float y, float h) { return std::sqrt(x * x + y * y) - (h - 1); });
  } else if (name == "ring") {
    img = Shape(n, [](float x, float y, float h) {
      // With h = 64 this is a band 6 pixels to either side of radius 56, so from 50 to 62.
      return std::abs(std::sqrt(x * x + y * y) - (h - 8)) - 6;
    });
  } else if (name == "rounded" || name == "roundedOutline") {
    const bool outline = name == "roundedOutline";
    img = Bitmap(64, 64, 0xffffff00u);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        float d = RoundedBoxDist(x + 0.5f - 32, 32 - (y + 0.5f), 31, 31, 24);
        // Keeps only distances from -6 to 0: a 6-pixel line just inside the shape's edge.
        if (outline) d = std::abs(d + 3) - 3;
        img.at(x, y)[3] = uint8_t(std::lround(Cover(d) * 255));
      }
  } else if (name == "checkOff" || name == "checkOn") {
    // A check box: a rounded frame, with a tick inside when on.
    const bool on = name == "checkOn";
    img = Bitmap(n, n, 0xffffff00u);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const float px = x + 0.5f - n / 2.0f, py = n / 2.0f - (y + 0.5f);
        float d = std::abs(RoundedBoxDist(px, py, 58, 58, 16) + 5) - 5;
        if (on) {
          // Two strokes meeting at (-8, -24); subtracting 9 makes them 18 pixels thick with round
          // ends. The smaller of two distances joins the shapes.
          const float tick = std::min(SegDist(px, py, -30, 2, -8, -24), SegDist(px, py, -8, -24, 34, 28)) - 9;
          d = std::min(d, tick);
        }
        img.at(x, y)[3] = uint8_t(std::lround(Cover(d) * 255));
      }
  } else if (name == "triangle") {
    img = Shape(n, [](float x, float y, float h) {
      const float xs[3] = {-h + 2, h - 2, 0}, ys[3] = {-h + 2, -h + 2, h - 2};
      return PolyDist(x, y, xs, ys, 3);
    });
  } else if (name == "arrow") {
    // Points up: a head on a shaft, drawn in a 1 x 2 box.
    img = Bitmap(64, 128, 0xffffff00u);
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 64; ++x) {
        const float px = x + 0.5f - 32, py = 64 - (y + 0.5f);
        const float hx[3] = {-30, 30, 0}, hy[3] = {20, 20, 62};
        const float head = PolyDist(px, py, hx, hy, 3);
        // The shaft runs from y = -63 to 21, one pixel past the head's base at 20, so no gap shows
        // between them.
        const float shaft = RoundedBoxDist(px, py + 21, 12, 42, 4);
        img.at(x, y)[3] = uint8_t(std::lround(Cover(std::min(head, shaft)) * 255));
      }
  }
  return img;
}

}  // namespace

std::shared_ptr<Sprite> Sprite::BuiltIn(const std::string& name) {
  static std::map<std::string, std::shared_ptr<Sprite>> cache;
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  // The size and slicing border of each shape; the pixels are drawn when first read.
  int w = 128, h = 128;
  // Sizes and names here must match what DrawBuiltIn draws. The 28-pixel border holds the whole
  // rounded corner, which ends 25 pixels in (1 of margin plus radius 24), and leaves 8 pixels in
  // the middle to stretch.
  glm::vec4 border{0};
  if (name == "white") {
    w = h = 4;
  } else if (name == "rounded" || name == "roundedOutline") {
    w = h = 64;
    border = {28, 28, 28, 28};
  } else if (name == "arrow") {
    w = 64;
  } else if (name != "circle" && name != "ring" && name != "checkOff" && name != "checkOn" && name != "triangle") {
    KLOG_ERROR("render", "no built-in sprite named '{}'", name);
    return nullptr;
  }
  // The name is captured by value because the function runs after this call has returned.
  auto t = Texture::Deferred(w, h, [name] { return DrawBuiltIn(name); });
  t->name = name;
  auto s = FromTexture(t, border);
  s->name = name;
  // Later callers get this same sprite, so a change made to it shows everywhere it is used.
  cache[name] = s;
  return s;
}

}  // namespace engine
