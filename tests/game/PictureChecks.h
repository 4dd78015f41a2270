#pragma once
// Checks on a written screenshot that fail when the picture is wrong: a real picture (not blank
// or one colour), and in the place of an object on screen either drawn text (glyph pixels that
// stand out from the label's background) or a panel of the expected colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/render/Bitmap.h"
#include "engine/ui/RectTransform.h"

namespace kelvo::test {

// The screenshot at `path`; empty (and the test failed) when it cannot be read.
inline engine::Bitmap ReadShot(const std::filesystem::path& path) {
  engine::Bitmap img;
  EXPECT_TRUE(engine::ReadPng(path.string(), img)) << path;
  return img;
}

// A part of a picture, in pixels from its top-left corner.
struct Area {
  int x = 0, y = 0, width = 0, height = 0;
};

// Where an object with a rectangle is in a picture of the whole screen.
inline Area AreaOf(engine::GameObject* g, const engine::Bitmap& img) {
  const engine::UIRect r = g->GetComponent<engine::RectTransform>()->screenRect();
  Area a{static_cast<int>(r.x), img.height - static_cast<int>(r.y + r.height), static_cast<int>(r.width),
         static_cast<int>(r.height)};
  a.x = std::clamp(a.x, 0, img.width);
  a.y = std::clamp(a.y, 0, img.height);
  a.width = std::clamp(a.width, 0, img.width - a.x);
  a.height = std::clamp(a.height, 0, img.height - a.y);
  return a;
}

inline glm::ivec3 ColourAt(const engine::Bitmap& img, int x, int y) {
  const uint8_t* p = img.at(x, y);
  return {p[0], p[1], p[2]};
}

// The most common colour of an area and the share of the area it covers.
inline std::pair<glm::ivec3, double> Dominant(const engine::Bitmap& img, Area a) {
  std::map<uint32_t, int> count;
  for (int y = a.y; y < a.y + a.height; ++y)
    for (int x = a.x; x < a.x + a.width; ++x) {
      const uint8_t* p = img.at(x, y);
      // Quantised a little, so the anti-aliased edge of a panel does not split its colour.
      ++count[(uint32_t(p[0] >> 3) << 10) | (uint32_t(p[1] >> 3) << 5) | uint32_t(p[2] >> 3)];
    }
  if (count.empty()) return {{0, 0, 0}, 0.0};
  auto best = std::max_element(count.begin(), count.end(), [](auto& l, auto& r) { return l.second < r.second; });
  const uint32_t k = best->first;
  return {{int((k >> 10) << 3), int(((k >> 5) & 31) << 3), int((k & 31) << 3)},
          double(best->second) / double(a.width * a.height)};
}

inline int Difference(glm::ivec3 a, glm::ivec3 b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// A real picture: many colours, and no one colour covers almost all of it.
inline void ExpectNotBlank(const engine::Bitmap& img, const std::string& what) {
  ASSERT_FALSE(img.empty()) << what;
  EXPECT_GT(img.CountColours(4096), 64) << what << ": too few colours for a drawn screen";
  EXPECT_LT(Dominant(img, {0, 0, img.width, img.height}).second, 0.95) << what << ": nearly one colour";
}

// Text drawn in the area: pixels that stand out clearly from the area's background (glyph
// strokes) cover a visible part of it, but not all of it.
inline void ExpectTextIn(const engine::Bitmap& img, Area a, const std::string& what) {
  ASSERT_GT(a.width * a.height, 0) << what << ": not on the screen";
  const glm::ivec3 background = Dominant(img, a).first;
  int ink = 0;
  for (int y = a.y; y < a.y + a.height; ++y)
    for (int x = a.x; x < a.x + a.width; ++x)
      if (Difference(ColourAt(img, x, y), background) > 120) ++ink;
  const double share = double(ink) / double(a.width * a.height);
  EXPECT_GT(share, 0.01) << what << ": no glyphs drawn";
  EXPECT_LT(share, 0.7) << what << ": a filled block, not text";
}

inline void ExpectTextOn(const engine::Bitmap& img, engine::GameObject* label, const std::string& what) {
  ASSERT_NE(label, nullptr) << what;
  ExpectTextIn(img, AreaOf(label, img), what);
}

// A panel where the layout puts it: most of the object's area is one colour near `colour`.
inline void ExpectPanelOn(const engine::Bitmap& img, engine::GameObject* panel, glm::ivec3 colour,
                          const std::string& what) {
  ASSERT_NE(panel, nullptr) << what;
  const Area a = AreaOf(panel, img);
  ASSERT_GT(a.width * a.height, 0) << what << ": not on the screen";
  const auto [found, share] = Dominant(img, a);
  EXPECT_GT(share, 0.4) << what;
  EXPECT_LT(Difference(found, colour), 60) << what << ": found (" << found.r << ", " << found.g << ", " << found.b
                                           << ")";
}

}  // namespace kelvo::test
