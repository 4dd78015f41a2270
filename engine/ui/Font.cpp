#include "engine/ui/Font.h"

#include "engine/base/Log.h"
#include "engine/platform/Folders.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace engine {
namespace {
FT_Library Library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) KLOG_ERROR("ui", "FreeType failed to start");
    return l;
  }();
  return lib;
}
// Atlas pages are 1024 wide and 256 high (taller only for a glyph that needs it): a hole's texts
// fill a fifth of one, so a quarter-size page keeps 1.5 MB (CPU copy and driver copy) that a
// 1024 x 1024 page held empty. Another page opens when one is full.
constexpr int kPageW = 1024, kPageH = 256, kMaxGlyph = 1024;
const char* kNotoDir = "/usr/share/fonts/truetype/noto/";
const char* kCjkRegular = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
const char* kCjkBold = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";
// Signs Noto Sans lacks (the stars of a hole's header, arrows): a small face tried before the
// CJK collection, so a hole in a Latin language never opens the 20 MB collection for a star.
const char* kSymbols = "/usr/share/fonts/truetype/noto/NotoSansSymbols2-Regular.ttf";
}  // namespace

struct Font::Face {
  FT_Face face = nullptr;
  std::string path;
  long index = 0;
  bool opened = false;
  int currentSize = 0;
  // Fallback faces open when a character first needs them: most text never does, and a
  // CJK collection costs megabytes of memory and milliseconds at start.
  bool Open() {
    if (opened) return face != nullptr;
    opened = true;
    if (!Library() || FT_New_Face(Library(), path.c_str(), index, &face) != 0) {
      face = nullptr;
      KLOG_WARN("ui", "font face {} cannot be loaded", path);
    }
    return face != nullptr;
  }
  void SetSize(int px) {
    if (px != currentSize) FT_Set_Pixel_Sizes(face, 0, FT_UInt(px)), currentSize = px;
  }
};

namespace {
// Atlas pages shared by every font and size, filled row by row.
struct SharedAtlas {
  std::vector<std::shared_ptr<Texture>> pages;
  int x = 0, y = 0, rowH = 0;
};
SharedAtlas& Atlas() {
  static SharedAtlas a;
  return a;
}
}  // namespace

Font::~Font() {
  // The faces belong to this font (the FreeType library itself lives as long as the process).
  for (Face* f : faces_) {
    if (f->face) FT_Done_Face(f->face);
    delete f;
  }
}

Font* Font::Get(const std::string& name) {
  static std::map<std::string, std::unique_ptr<Font>> fonts;
  if (auto it = fonts.find(name); it != fonts.end()) return it->second.get();
  std::vector<std::string> paths;
  namespace fs = std::filesystem;
  const bool bold = name.find("Bold") != std::string::npos;
  // "file.ttc#2": face 2 of a font collection (the region's glyph forms of Noto Sans CJK).
  long firstFace = 0;
  std::string file = name;
  if (const size_t hash = name.rfind('#'); hash != std::string::npos && hash + 1 < name.size() &&
                                           name.find_first_not_of("0123456789", hash + 1) == std::string::npos) {
    file = name.substr(0, hash);
    firstFace = std::stol(name.substr(hash + 1));
  }
  if (file != name && fs::exists(file)) paths.push_back(file);
  else if (fs::exists(name)) paths.push_back(name);
  else if (const fs::path c = Folders::Get().content / "fonts" / name; fs::exists(c)) paths.push_back(c.string());
  else if (const std::string n = std::string(kNotoDir) + name + ".ttf"; fs::exists(n)) paths.push_back(n);
  if (fs::exists(kSymbols)) paths.push_back(kSymbols);
  paths.push_back(bold ? kCjkBold : kCjkRegular);
  auto f = std::unique_ptr<Font>(new Font());
  f->name_ = name;
  // The first face that opens leads; the ones after it open when first needed.
  for (size_t i = 0; i < paths.size(); ++i) {
    auto* face = new Face{nullptr, paths[i], i == 0 && file != name ? firstFace : 0};
    if (f->faces_.empty() && !face->Open()) {
      delete face;
      continue;
    }
    f->faces_.push_back(face);
  }
  if (f->faces_.empty()) {
    KLOG_ERROR("ui", "no font face for '{}'", name);
    fonts[name] = nullptr;
    return nullptr;
  }
  Font* raw = f.get();
  fonts[name] = std::move(f);
  return raw;
}

Font* Font::Default() { return Get("NotoSans-Regular"); }
Font* Font::DefaultBold() { return Get("NotoSans-Bold"); }

bool Font::HasGlyph(char32_t c) {
  for (Face* f : faces_)
    if (f->Open() && FT_Get_Char_Index(f->face, FT_ULong(c))) return true;
  return false;
}

FontMetrics Font::Metrics(int px) {
  Face* f = faces_.front();
  f->SetSize(px);
  const auto& m = f->face->size->metrics;
  return {float(m.ascender) / 64.0f, float(m.descender) / 64.0f, float(m.height) / 64.0f};
}

Font::Face* Font::FaceFor(char32_t c, unsigned& index) {
  for (Face* f : faces_)
    if (f->Open() && (index = FT_Get_Char_Index(f->face, FT_ULong(c))) != 0) return f;
  index = FT_Get_Char_Index(faces_.front()->face, FT_ULong(c));  // .notdef
  return faces_.front();
}

float Font::Advance(char32_t c, int px) {
  auto& bySize = advances_[px];
  if (auto it = bySize.find(c); it != bySize.end()) return it->second;
  // A glyph already drawn knows its advance; otherwise load the outline only (the advance
  // does not depend on rendering).
  if (auto g = glyphs_.find(px); g != glyphs_.end())
    if (auto it = g->second.find(c); it != g->second.end()) return bySize[c] = it->second.advance;
  unsigned index = 0;
  Face* face = FaceFor(c, index);
  face->SetSize(px);
  float adv = 0;
  if (FT_Load_Glyph(face->face, index, FT_LOAD_TARGET_LIGHT) == 0)
    adv = float(face->face->glyph->advance.x) / 64.0f;
  return bySize[c] = adv;
}

const Glyph& Font::GetGlyph(char32_t c, int px) {
  auto& bySize = glyphs_[px];
  if (auto it = bySize.find(c); it != bySize.end()) return it->second;
  Glyph g;
  unsigned index = 0;
  Face* face = FaceFor(c, index);
  face->SetSize(px);
  if (FT_Load_Glyph(face->face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) == 0) {
    const FT_GlyphSlot s = face->face->glyph;
    const FT_Bitmap& bm = s->bitmap;
    g.advance = float(s->advance.x) / 64.0f;
    g.bearing = {float(s->bitmap_left), float(s->bitmap_top)};
    g.size = {float(bm.width), float(bm.rows)};
    const int w = int(bm.width), h = int(bm.rows);
    SharedAtlas& a = Atlas();
    if (w > 0 && h > 0 && w + 2 <= kPageW && h + 2 <= kMaxGlyph) {
      if (a.pages.empty() || a.x + w + 2 > kPageW) a.x = 0, a.y += a.rowH, a.rowH = 0;
      if (a.pages.empty() || a.y + h + 2 > a.pages.back()->height()) {
        const int pageH = std::max(kPageH, (h + 2 + 63) / 64 * 64);
        auto t = Texture::Coverage(kPageW, pageH);
        t->name = "glyphs " + std::to_string(a.pages.size() + 1);
        a.pages.push_back(t);
        a.x = a.y = a.rowH = 0;
      }
      Texture& page = *a.pages.back();
      const float pw = float(page.width()), ph = float(page.height());
      for (int yy = 0; yy < h; ++yy)
        std::copy_n(bm.buffer + yy * bm.pitch, w, page.coverageAt(a.x + 1, a.y + 1 + yy));
      page.MarkChanged();
      g.texture = &page;
      g.uv = {float(a.x + 1) / pw, float(a.y + 1) / ph, float(a.x + 1 + w) / pw, float(a.y + 1 + h) / ph};
      a.x += w + 2;
      a.rowH = std::max(a.rowH, h + 2);
    }
  }
  return bySize[c] = g;
}

}  // namespace engine
