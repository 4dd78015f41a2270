#pragma once
// Facts about the screen the game draws to: size in pixels, the safe area (the part not covered
// by notches or rounded corners) and the pixel density. Screen coordinates have their origin
// at the bottom-left corner, y up. The window (or the null renderer) keeps these current; a
// test can set a size and a simulated safe area.
#include <glm/glm.hpp>

namespace engine {

struct ScreenRect {
  float x = 0, y = 0, width = 0, height = 0;
  bool operator==(const ScreenRect&) const = default;
};

class Screen {
 public:
  static int width();
  static int height();
  static float dpi();
  // The safe area in screen pixels; the whole screen unless a simulated one is set.
  static ScreenRect safeArea();

  // Set by the window when it opens or resizes, or by tests.
  static void SetSize(int width, int height);
  static void SetDpi(float dpi);
  static void SetSimulatedSafeArea(const ScreenRect& area);
  static void ClearSimulatedSafeArea();
  // Bumped whenever the size or the safe area changes.
  static unsigned version();
};

}  // namespace engine
