/*
 * Decodes UTF-8, breaks it into lines and appends one textured quad for each visible glyph. Layout
 * works in pixels at the font size times the canvas scale, and its callers divide by that scale to
 * return to canvas units. Populate copies the cached quads while the inputs it compares are
 * unchanged; otherwise PopulateUncached picks a size, aligns the block and emits it. The size
 * queries run Layout afresh on each call.
 */
#include "engine/ui/Text.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

namespace engine {

std::u32string DecodeUtf8(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    }
    size_t n;
    char32_t cp;
    // The lead byte's top bits tell how many continuation bytes follow, and each of those adds six
    // bits: 0xC3 0xA9 gives 3 << 6 | 0x29 = 0xE9.
    if ((c >> 5) == 6) n = 1, cp = c & 0x1f;
    else if ((c >> 4) == 14) n = 2, cp = c & 0x0f;
    else if ((c >> 3) == 30) n = 3, cp = c & 0x07;
    else {
      out.push_back(0xfffd);
      ++i;
      continue;
    }
    // i + n is the index of the sequence's last byte, so one cut off by the end of the string
    // fails before anything past it is read.
    bool ok = i + n < s.size();
    for (size_t k = 1; ok && k <= n; ++k) {
      const unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d >> 6) != 2) ok = false;
      else cp = (cp << 6) | (d & 0x3f);
    }
    // Only the lead byte is skipped, so a valid character right after a broken sequence is still
    // decoded.
    if (!ok) {
      out.push_back(0xfffd);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += n + 1;
  }
  return out;
}

std::string EncodeUtf8(const std::u32string& s) {
  std::string out;
  for (char32_t c : s) {
    if (c < 0x80) out += char(c);
    else if (c < 0x800) out += char(0xc0 | (c >> 6)), out += char(0x80 | (c & 0x3f));
    else if (c < 0x10000)
      out += char(0xe0 | (c >> 12)), out += char(0x80 | ((c >> 6) & 0x3f)), out += char(0x80 | (c & 0x3f));
    else
      out += char(0xf0 | (c >> 18)), out += char(0x80 | ((c >> 12) & 0x3f)),
          out += char(0x80 | ((c >> 6) & 0x3f)), out += char(0x80 | (c & 0x3f));
  }
  return out;
}

namespace {
bool IsCjk(char32_t c) {
  return (c >= 0x2e80 && c <= 0x9fff) || (c >= 0xac00 && c <= 0xd7af) || (c >= 0xf900 && c <= 0xfaff) ||
         (c >= 0xff00 && c <= 0xffef);
}
}  // namespace

// An explicitly set font wins, and fontStyle then has no say in the choice.
Font* Text::ResolvedFont() const {
  if (font) return font;
  return fontStyle == FontStyle::Bold ? Font::DefaultBold() : Font::Default();
}

UIRect Text::LocalRect() const {
  RectTransform* rt = rectTransform();
  return rt ? rt->rect() : UIRect{};
}

// Passes over nested canvases up to the root one. The lower bound keeps the callers' divisions by
// the scale finite; without a root canvas, pixels and canvas units are the same.
float Text::CanvasScale() const {
  for (const Transform* t = transform(); t; t = t->parent())
    if (auto* c = t->gameObject()->GetComponent<Canvas>(); c && c->isRootCanvas())
      return std::max(c->scaleFactor(), 1e-3f);
  return 1.0f;
}

// A wrapPx of 0 turns wrapping off. There is at least one line in the result, even for empty text,
// and f must not be null.
std::vector<Text::Line> Text::Layout(int px, float wrapPx, Font* f) const {
  std::vector<Line> lines;
  const std::u32string all = DecodeUtf8(text);
  Line cur{{}, 0};
  // Break opportunities: after a space, or between CJK characters.
  size_t lastBreak = std::u32string::npos;
  float widthAtBreak = 0;
  for (char32_t c : all) {
    if (c == U'\n') {
      lines.push_back(cur);
      cur = {{}, 0};
      lastBreak = std::u32string::npos;
      continue;
    }
    if (c == U'\r') continue;
    const float adv = f->Advance(c, px);
    // A space never triggers a wrap; it may hang over the edge and is trimmed if the line breaks
    // there. An empty line is never broken, so a glyph wider than the limit still gets placed.
    if (wrapPx > 0 && cur.width + adv > wrapPx + 0.5f && !cur.chars.empty() && c != U' ') {
      if (IsCjk(c) || (!cur.chars.empty() && IsCjk(cur.chars.back()))) {
        lastBreak = cur.chars.size();
        widthAtBreak = cur.width;
      }
      // With advances of 10 and a limit of 40, "ab cd" overflows at 'd': the head "ab " is trimmed
      // to "ab" with width 20, and "c" starts the next line, where 'd' joins it.
      if (lastBreak != std::u32string::npos && lastBreak > 0) {
        Line head{cur.chars.substr(0, lastBreak), widthAtBreak};
        std::u32string rest = cur.chars.substr(lastBreak);
        while (!head.chars.empty() && head.chars.back() == U' ')
          head.width -= f->Advance(U' ', px), head.chars.pop_back();
        lines.push_back(head);
        size_t skip = 0;
        while (skip < rest.size() && rest[skip] == U' ') ++skip;
        cur = {rest.substr(skip), 0};
        for (char32_t r : cur.chars) cur.width += f->Advance(r, px);
      } else {
        // The line offers no break, so an overlong word is cut just before c.
        lines.push_back(cur);
        cur = {{}, 0};
      }
      // The old index referred to the line just finished.
      lastBreak = std::u32string::npos;
    }
    cur.chars.push_back(c);
    cur.width += adv;
    if (c == U' ' || IsCjk(c)) {
      lastBreak = cur.chars.size();
      widthAtBreak = cur.width;
    }
  }
  lines.push_back(cur);
  return lines;
}

float Text::preferredWidth() const {
  Font* f = ResolvedFont();
  if (!f) return 0;
  const float s = CanvasScale();
  const int px = std::clamp(int(std::lround(fontSize * s)), 1, 512);
  float w = 0;
  for (auto& l : Layout(px, 0, f)) w = std::max(w, l.width);
  return w / s;
}

float Text::preferredHeight() const {
  Font* f = ResolvedFont();
  if (!f) return 0;
  const float s = CanvasScale();
  const int px = std::clamp(int(std::lround(fontSize * s)), 1, 512);
  // When wrapping is on, the height depends on the rectangle's current width, so settle the width
  // before asking.
  const auto lines = Layout(px, horizontalOverflow == HorizontalWrapMode::Wrap ? LocalRect().width * s : 0, f);
  return float(lines.size()) * f->Metrics(px).lineHeight * lineSpacing / s;
}

int Text::lineCount() const {
  Font* f = ResolvedFont();
  if (!f) return 0;
  const float s = CanvasScale();
  const int px = std::clamp(int(std::lround(fontSize * s)), 1, 512);
  return int(Layout(px, horizontalOverflow == HorizontalWrapMode::Wrap ? LocalRect().width * s : 0, f).size());
}

void Text::Populate(UIMesh& mesh) {
  Font* f = ResolvedFont();
  if (!f || text.empty()) return;
  const float s = CanvasScale();
  const UIRect r = LocalRect();
  // Alignment goes up to 8 and takes the low four bits; each other option has one bit.
  // MiddleCenter in bold, with the rest at zero, is 4 | 64 = 68. The cache starts at -1, which no
  // combination equals, so the first call does a full layout.
  const int flags = int(alignment) | int(horizontalOverflow) << 4 | int(verticalOverflow) << 5 |
                    int(fontStyle) << 6 | int(resizeTextForBestFit) << 7;
  Cache& c = cache_;
  if (c.font == f && c.scale == s && c.flags == flags && c.fontSize == fontSize && c.color == color &&
      c.outlineColor == outlineColor && c.outlineWidth == outlineWidth && c.lineSpacing == lineSpacing &&
      c.minSize == resizeTextMinSize && c.maxSize == resizeTextMaxSize && c.rect.x == r.x && c.rect.y == r.y &&
      c.rect.width == r.width && c.rect.height == r.height && c.text == text) {
    mesh.quads.insert(mesh.quads.end(), c.quads.begin(), c.quads.end());
    return;
  }
  // The mesh may already hold other quads, so only those from this index on go into the cache.
  const size_t first = mesh.quads.size();
  PopulateUncached(mesh, f, s, r);
  c.quads.assign(mesh.quads.begin() + std::ptrdiff_t(first), mesh.quads.end());
  c.text = text, c.font = f, c.rect = r, c.scale = s, c.color = color, c.outlineColor = outlineColor;
  c.outlineWidth = outlineWidth, c.lineSpacing = lineSpacing, c.fontSize = fontSize;
  c.minSize = resizeTextMinSize, c.maxSize = resizeTextMaxSize, c.flags = flags;
}

void Text::PopulateUncached(UIMesh& mesh, Font* f, float s, const UIRect& r) {
  const float wrapPx = horizontalOverflow == HorizontalWrapMode::Wrap ? r.width * s : 0;
  int size = resizeTextForBestFit ? resizeTextMaxSize : fontSize;
  int px = 0;
  std::vector<Line> lines;
  FontMetrics m;
  // Best fit starts at the largest size and shrinks by a twelfth, at least 1, until the block
  // fits: 40, 37, 34, 32. At the minimum size the loop ends before the fit test, so the text may
  // still be too big there.
  for (;;) {
    px = std::clamp(int(std::lround(size * s)), 1, 512);
    lines = Layout(px, wrapPx, f);
    m = f->Metrics(px);
    if (!resizeTextForBestFit || size <= resizeTextMinSize) break;
    float widest = 0;
    for (auto& l : lines) widest = std::max(widest, l.width);
    const float h = float(lines.size()) * m.lineHeight * lineSpacing;
    if (h <= r.height * s + 0.5f && widest <= r.width * s + 0.5f) break;
    size = std::max(resizeTextMinSize, size - std::max(1, size / 12));
  }
  const float lineH = m.lineHeight * lineSpacing / s;
  const float asc = m.ascender / s;
  int shown = int(lines.size());
  // A line counts if no more than a quarter of it is cut off: height 90 with lines of 50 gives
  // 102.5 / 50, so 2 lines. At least one is kept.
  if (verticalOverflow == VerticalWrapMode::Truncate && lineH > 0)
    shown = std::clamp(int((r.height + lineH * 0.25f) / lineH), 1, int(lines.size()));
  const float blockH = float(shown) * lineH;
  // Relies on TextAnchor listing three columns per row: LowerCenter is 7, giving column 1 and row
  // 2.
  const int col = int(alignment) % 3, row = int(alignment) / 3;
  // y grows upwards, and top is the block's upper edge. A block of 40 in a height of 100 has its
  // top at 70, leaving 30 on both sides.
  float top = row == 0 ? r.y + r.height : row == 1 ? r.y + (r.height + blockH) * 0.5f : r.y + blockH;
  // Centre the glyphs' visible height within the line box.
  top -= (lineH - (m.ascender - m.descender) / s) * 0.5f;
  auto emit = [&](glm::vec2 offset, const glm::vec4& colour) {
    for (int i = 0; i < shown; ++i) {
      const Line& l = lines[size_t(i)];
      const float w = l.width / s;
      float x = col == 0 ? r.x : col == 1 ? r.x + (r.width - w) * 0.5f : r.x + r.width - w;
      const float baseline = top - asc - float(i) * lineH;
      for (char32_t c : l.chars) {
        const Glyph& g = f->GetGlyph(c, px);
        // A glyph without a texture draws nothing but still advances the pen.
        if (g.texture) {
          // gy is the glyph's top edge, so its height is subtracted to get the rectangle's lower
          // y.
          const float gx = x + g.bearing.x / s + offset.x, gy = baseline + g.bearing.y / s + offset.y;
          const UIRect q{gx, gy - g.size.y / s, g.size.x / s, g.size.y / s};
          mesh.Rect(q, g.uv, colour, g.texture);
        }
        x += g.advance / s;
      }
    }
  };
  // The outline is eight shifted copies appended ahead of the text itself, so an outlined glyph
  // costs nine quads instead of one.
  if (outlineWidth > 0 && outlineColor.a > 0) {
    const float o = outlineWidth;
    const glm::vec2 offs[8] = {{o, 0}, {-o, 0}, {0, o}, {0, -o}, {o, o}, {-o, o}, {o, -o}, {-o, -o}};
    for (auto& d : offs) emit(d, outlineColor);
  }
  emit({0, 0}, color);
}

}  // namespace engine
