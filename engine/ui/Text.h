#pragma once
// A UI text: UTF-8, aligned in its rectangle, wrapped at word boundaries (anywhere between CJK
// characters), drawn from a FreeType glyph atlas at the canvas's pixel size so it stays sharp.
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"

#include <string>

namespace engine {

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight
};
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };
enum class FontStyle { Normal, Bold };

class Text : public Graphic {
 public:
  std::string text;
  Font* font = nullptr;  // nullptr: Noto Sans (bold with FontStyle::Bold)
  int fontSize = 40;
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  float lineSpacing = 1.0f;
  bool resizeTextForBestFit = false;
  int resizeTextMinSize = 10;
  int resizeTextMaxSize = 40;
  glm::vec4 outlineColor{0, 0, 0, 0.6f};
  float outlineWidth = 0.0f;  // canvas units; 0 draws no outline

  Text() { raycastTarget = false; }
  void SetText(std::string t) { text = std::move(t); }

  // Size of the text laid out without wrapping (canvas units).
  float preferredWidth() const;
  float preferredHeight() const;
  // Lines after wrapping in the current rectangle.
  int lineCount() const;

  void Populate(UIMesh& mesh) override;

 private:
  struct Line {
    std::u32string chars;
    float width;
  };
  // The quads of the last layout and what they were made from: most texts stay the same from
  // frame to frame, and laying them out (best fit tries several sizes) is the UI's main cost.
  struct Cache {
    std::string text;
    const Font* font = nullptr;
    UIRect rect{};
    float scale = 0;
    glm::vec4 color{0}, outlineColor{0};
    float outlineWidth = 0, lineSpacing = 0;
    int fontSize = 0, minSize = 0, maxSize = 0;
    int flags = -1;
    std::vector<UIQuad> quads;
  };
  Cache cache_;
  Font* ResolvedFont() const;
  float CanvasScale() const;
  UIRect LocalRect() const;
  std::vector<Line> Layout(int pixelSize, float wrapWidthPx, Font* f) const;
  void PopulateUncached(UIMesh& mesh, Font* f, float scale, const UIRect& rect);
};

// Decodes UTF-8 (invalid bytes become U+FFFD).
std::u32string DecodeUtf8(const std::string& s);
std::string EncodeUtf8(const std::u32string& s);

}  // namespace engine
