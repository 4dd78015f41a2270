/*
 * Holds one process-wide paused flag, stored before the signal goes out so listeners calling
 * paused() see the new state.
 */
#include "engine/platform/AppLifecycle.h"

namespace engine {

namespace {
bool g_paused = false;
}

Signal<bool>& AppLifecycle::pauseChanged() {
  static Signal<bool> s;
  return s;
}

bool AppLifecycle::paused() { return g_paused; }

void AppLifecycle::SetPaused(bool paused) {
  if (paused == g_paused) return;
  g_paused = paused;
  pauseChanged().Emit(paused);
}

}  // namespace engine
