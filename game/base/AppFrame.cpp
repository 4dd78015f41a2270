/*
 * Holds the one process-wide frame, built empty on first use.
 */
#include "game/base/AppFrame.h"

namespace kelvo {

AppFrame& AppFrame::Get() {
  static AppFrame frame;
  return frame;
}

}  // namespace kelvo
