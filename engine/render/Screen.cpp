/*
 * Holds one set of screen facts for the whole program in file-level variables, which the setters
 * change and the getters read. Users can compare version() with a remembered value to notice a new
 * size or safe area.
 */
#include "engine/render/Screen.h"

#include <algorithm>

namespace engine {
namespace {
int gWidth = 540, gHeight = 960;
float gDpi = 96.0f;
bool gHasSafe = false;
ScreenRect gSafe;
unsigned gVersion = 1;
}  // namespace

int Screen::width() { return gWidth; }
int Screen::height() { return gHeight; }
float Screen::dpi() { return gDpi; }

ScreenRect Screen::safeArea() {
  if (!gHasSafe) return {0, 0, float(gWidth), float(gHeight)};
  return gSafe;
}

void Screen::SetSize(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  // Setting the same size again must not raise the version.
  if (width == gWidth && height == gHeight) return;
  gWidth = width;
  gHeight = height;
  ++gVersion;
}

void Screen::SetDpi(float dpi) { gDpi = dpi > 0 ? dpi : 96.0f; }

void Screen::SetSimulatedSafeArea(const ScreenRect& area) {
  gHasSafe = true;
  gSafe = area;
  ++gVersion;
}

void Screen::ClearSimulatedSafeArea() {
  gHasSafe = false;
  ++gVersion;
}

unsigned Screen::version() { return gVersion; }

}  // namespace engine
