#pragma once
// Fonts through FreeType, with the glyphs that are drawn packed into atlas pages that every font
// and pixel size shares (a page per size would hold mostly empty pixels). A font is a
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

  // The glyph as drawn: its bitmap is put into an atlas page on first use.
  const Glyph& GetGlyph(char32_t c, int pixelSize);
  // How far the pen moves for `c`, without drawing it: layout tries several sizes and must not
  // fill the atlas with glyphs of sizes it then does not use.
  float Advance(char32_t c, int pixelSize);
  FontMetrics Metrics(int pixelSize);
  bool HasGlyph(char32_t c);
  const std::string& name() const { return name_; }

 private:
  struct Face;
  Font() = default;
  // The face that has `c` (else the first, whose .notdef stands in) and its glyph index.
  Face* FaceFor(char32_t c, unsigned& index);
  std::string name_;
  std::vector<Face*> faces_;
  std::map<int, std::map<char32_t, Glyph>> glyphs_;   // by pixel size
  std::map<int, std::map<char32_t, float>> advances_;  // by pixel size
};

}  // namespace engine
