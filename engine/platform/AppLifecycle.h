#pragma once
// The application going to the background and coming back: a minimised window on the
// desktop, the app leaving the screen on a phone. The window backend reports it; services
// that care (the app-open advertisement, music) listen to pauseChanged. Main thread only.
#include "engine/base/Signal.h"

namespace engine {

class AppLifecycle {
 public:
  // Emits pauseChanged(paused) when the state changes; repeated reports are ignored.
  static void SetPaused(bool paused);
  static bool paused();
  static Signal<bool>& pauseChanged();
};

}  // namespace engine
