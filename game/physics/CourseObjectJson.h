#pragma once
// Field readers shared by the course-object component factories (private to game/physics).
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace kelvo {

namespace jsonf {
inline float Float(const nlohmann::json& j, const char* k, float d) {
  auto it = j.find(k);
  return it != j.end() && it->is_number() ? it->get<float>() : d;
}
inline int Int(const nlohmann::json& j, const char* k, int d) {
  auto it = j.find(k);
  return it != j.end() && it->is_number_integer() ? it->get<int>() : d;
}
inline bool Bool(const nlohmann::json& j, const char* k, bool d) {
  auto it = j.find(k);
  return it != j.end() && it->is_boolean() ? it->get<bool>() : d;
}
inline std::string String(const nlohmann::json& j, const char* k, const std::string& d) {
  auto it = j.find(k);
  return it != j.end() && it->is_string() ? it->get<std::string>() : d;
}
glm::vec3 Vec3(const nlohmann::json& j, const char* k, const glm::vec3& d);
std::vector<glm::vec3> Vec3List(const nlohmann::json& j, const char* k);
// An object named by a reference path (engine::Prefabs::ResolveReference); nullptr if absent.
engine::GameObject* Object(engine::GameObject& owner, const nlohmann::json& j, const char* k);
}  // namespace jsonf

// Per-group registration (each in the file of its components).
void RegisterZoneComponents();
void RegisterObstacleComponents();
void RegisterForceZoneComponents();
void RegisterFrameRateComponents();

}  // namespace kelvo
