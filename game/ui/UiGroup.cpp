#include "game/ui/UiGroup.h"

#include <algorithm>

namespace kelvo {

void UiGroup::SetAlpha(float a) {
  alpha_ = std::clamp(a, 0.0f, 1.0f);
  if (onAlphaChanged) onAlphaChanged(alpha_);
}

}  // namespace kelvo
