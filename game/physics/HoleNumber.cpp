/*
 * Checks at start that the sign has two faces, and copies one text onto each face that resolves.
 */
#include "game/physics/HoleNumber.h"

#include "engine/base/Log.h"

namespace kelvo {

void HoleNumber::Start() {
  if (textHoleNumbers.size() != 2) KLOG_ERROR("course", "Error Text Hole Number");
}

void HoleNumber::SetHoleNumberText(const std::string& text) {
  for (auto& face : textHoleNumbers)
    if (HoleNumberFace* f = face.Get()) f->SetText(text);
}

}  // namespace kelvo
