#pragma once
// Fonts through FreeType, with glyphs packed into atlas textures per pixel size. A font is a
// chain of faces: the first face that has a character draws it (Latin text from Noto Sans,
// Japanese, Chinese and Korean from Noto Sans CJK).
#include "engine/render/Texture.h"

#include <glm/glm.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct Glyph {
  const Texture* texture = nullptr;
  glm::vec4 uv{0};      // u0, v0 (top), u1, v1
  glm::vec2 size{0};    // bitmap size, pixels
  glm::vec2 bearing{0}; // left, top from the pen on the baseline, pixels
  float advance = 0;    // pixels
};

struct FontMetrics {
  float ascender = 0, descender = 0, lineHeight = 0;  // pixels
};

class Font {
 public:
  ~Font();
  // By name: "NotoSans-Regular", "NotoSans-Bold", ... (Noto Sans faces of fonts-noto-core, with
  // Noto Sans CJK behind them), a file name in the content folder's fonts/, or a path; a path may
  // end in "#N" to pick face N of a collection (.ttc).
  // nullptr when no face can be loaded. Fonts are kept for the life of the process.
  static Font* Get(const std::string& name);
  static Font* Default();
  static Font* DefaultBold();

  const Glyph& GetGlyph(char32_t c, int pixelSize);
  FontMetrics Metrics(int pixelSize);
  bool HasGlyph(char32_t c);
  const std::string& name() const { return name_; }

 private:
  struct Atlas;
  struct Face;
  Font() = default;
  std::string name_;
  std::vector<Face*> faces_;
  std::map<int, std::unique_ptr<Atlas>> atlases_;
};

}  // namespace engine
