/*
 * Combines the surface values of two touching colliders and converts combine modes to and from
 * text. The numeric order of the enum matters here: it picks the winning mode and indexes the name
 * table.
 */
#include "engine/physics/PhysicsMaterial.h"

#include <algorithm>
#include <string>

namespace engine {

// With 0.6 as Average and 0.2 as Minimum, Minimum is the later mode and the result is 0.2, not
// 0.4. Swapping the two sides gives the same result.
float CombinePhysicsValues(float a, PhysicsMaterialCombine modeA, float b, PhysicsMaterialCombine modeB) {
  switch (std::max(modeA, modeB)) {
    case PhysicsMaterialCombine::Average: return (a + b) * 0.5f;
    case PhysicsMaterialCombine::Minimum: return std::min(a, b);
    case PhysicsMaterialCombine::Multiply: return a * b;
    case PhysicsMaterialCombine::Maximum: return std::max(a, b);
  }
  return (a + b) * 0.5f;
}

// On failure out is left untouched, so callers can preset a default.
bool ParseCombineMode(std::string_view t, PhysicsMaterialCombine& out) {
  static const char* names[] = {"Average", "Minimum", "Multiply", "Maximum"};
  for (int i = 0; i < 4; ++i)
    if (t == names[i] || t == std::to_string(i)) {
      out = static_cast<PhysicsMaterialCombine>(i);
      return true;
    }
  return false;
}

const char* CombineModeName(PhysicsMaterialCombine m) {
  switch (m) {
    case PhysicsMaterialCombine::Average: return "Average";
    case PhysicsMaterialCombine::Minimum: return "Minimum";
    case PhysicsMaterialCombine::Multiply: return "Multiply";
    case PhysicsMaterialCombine::Maximum: return "Maximum";
  }
  return "Average";
}

const PhysicsMaterial& DefaultPhysicsMaterial() {
  static const PhysicsMaterial m{};
  return m;
}

}  // namespace engine
