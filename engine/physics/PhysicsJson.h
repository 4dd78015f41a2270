#pragma once
// Reading physics values from template JSON (shared by the component factories and by game
// components that carry materials, such as material-swap zones).
#include "engine/physics/PhysicsMaterial.h"

#include <glm/glm.hpp>
#include <nlohmann/json_fwd.hpp>

namespace engine {

// [x, y, z] or {"x":..,"y":..,"z":..}; `fallback` for anything else.
glm::vec3 JsonVec3(const nlohmann::json& j, const glm::vec3& fallback);
// Fields of a material object; missing fields keep the values already in `m`.
void ReadPhysicsMaterial(const nlohmann::json& j, PhysicsMaterial& m);
nlohmann::json WritePhysicsMaterial(const PhysicsMaterial& m);

}  // namespace engine
