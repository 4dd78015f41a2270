/*
 * Fills course components from JSON and supplies the field readers that the component factories
 * share. RegisterCourseObjectComponents is the single entry point and calls one registration
 * function per group. A factory runs later, when a component is built, and overwrites only what
 * the JSON gives.
 */
#include "game/physics/CourseObjectComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsJson.h"
#include "game/physics/BallBase.h"
#include "game/physics/CourseObjectJson.h"

#include <nlohmann/json.hpp>

namespace kelvo {

using nlohmann::json;

namespace {

// Accepts a mode as text or as an integer; the integer is turned into text so that one parser
// serves both. A missing key or another JSON type gives `d`.
engine::PhysicsMaterialCombine ModeField(const json& j, const char* k, engine::PhysicsMaterialCombine d) {
  auto it = j.find(k);
  if (it == j.end()) return d;
  engine::PhysicsMaterialCombine m = d;
  if (it->is_string()) engine::ParseCombineMode(it->get<std::string>(), m);
  if (it->is_number_integer()) engine::ParseCombineMode(std::to_string(it->get<int>()), m);
  return m;
}

void RegisterBall() {
  engine::ComponentRegistry::Register("BallBase", [](engine::GameObject& g, const json& j) -> engine::Component* {
    auto* b = g.AddComponent<BallBase>();
    // Each field passes its current value as the default, so the initial values of BallBase stay
    // the only place where defaults are set.
    b->dynamicFriction = jsonf::Float(j, "dynamicFriction", b->dynamicFriction);
    b->staticFriction = jsonf::Float(j, "staticFriction", b->staticFriction);
    b->bounciness = jsonf::Float(j, "bounciness", b->bounciness);
    b->fricCombine = ModeField(j, "fricCombine", b->fricCombine);
    b->bounceCombine = ModeField(j, "bounceCombine", b->bounceCombine);
    b->powerUpMultiple = jsonf::Float(j, "powerUpMultiple", b->powerUpMultiple);
    b->minSqrMagnitudeForCastingRay = jsonf::Float(j, "minSqrMagnitudeForCastingRay", b->minSqrMagnitudeForCastingRay);
    return b;
  });
}

}  // namespace

void RegisterCourseObjectComponents() {
  RegisterBall();
  RegisterZoneComponents();
  RegisterObstacleComponents();
  RegisterForceZoneComponents();
  RegisterFrameRateComponents();
}

}  // namespace kelvo

namespace kelvo::jsonf {

glm::vec3 Vec3(const json& j, const char* k, const glm::vec3& d) {
  auto it = j.find(k);
  return it != j.end() ? engine::JsonVec3(*it, d) : d;
}

// Elements are not skipped, so indices match the JSON array; a missing key or a non-array gives an
// empty list.
std::vector<glm::vec3> Vec3List(const json& j, const char* k) {
  std::vector<glm::vec3> out;
  auto it = j.find(k);
  if (it == j.end() || !it->is_array()) return out;
  for (const json& e : *it) out.push_back(engine::JsonVec3(e, glm::vec3(0)));
  return out;
}

// A value that is not a string counts as absent.
engine::GameObject* Object(engine::GameObject& owner, const json& j, const char* k) {
  auto it = j.find(k);
  if (it == j.end() || !it->is_string()) return nullptr;
  return engine::Prefabs::ResolveReference(owner, it->get<std::string>());
}

}  // namespace kelvo::jsonf
