#pragma once
// Surface properties of a collider. Materials are shared by pointer, as course templates
// and zones swap whole materials; changing a field takes effect at the next contact.
#include <memory>
#include <string>
#include <string_view>

namespace engine {

// How two colliders' values are combined. When the two modes differ, the one later in
// this list wins (Average < Minimum < Multiply < Maximum).
enum class PhysicsMaterialCombine { Average = 0, Minimum = 1, Multiply = 2, Maximum = 3 };

struct PhysicsMaterial {
  std::string name;
  float dynamicFriction = 0.6f;
  float staticFriction = 0.6f;
  float bounciness = 0.0f;
  // Resistance to rolling (a lever arm in units): torque = rollingFriction × normal force.
  // Combined with the friction mode. Zero for most surfaces; the ball and felt carry it.
  float rollingFriction = 0.0f;
  PhysicsMaterialCombine frictionCombine = PhysicsMaterialCombine::Average;
  PhysicsMaterialCombine bounceCombine = PhysicsMaterialCombine::Average;

  static std::shared_ptr<PhysicsMaterial> Make(const PhysicsMaterial& values) {
    return std::make_shared<PhysicsMaterial>(values);
  }
};

using PhysicsMaterialPtr = std::shared_ptr<PhysicsMaterial>;

// The value both colliders see for a pair of values and modes.
float CombinePhysicsValues(float a, PhysicsMaterialCombine modeA, float b, PhysicsMaterialCombine modeB);

// "Average", "Minimum", "Multiply", "Maximum" (or 0..3); false for anything else.
bool ParseCombineMode(std::string_view text, PhysicsMaterialCombine& out);
const char* CombineModeName(PhysicsMaterialCombine mode);

// The material a collider without one uses.
const PhysicsMaterial& DefaultPhysicsMaterial();

}  // namespace engine
