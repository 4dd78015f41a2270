#pragma once
// Reading render settings from JSON (templates and scene data). Colours are [r, g, b(, a)]
// with components 0..1, or "#rrggbb" / "#rrggbbaa"; vectors are arrays of numbers.
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>

namespace engine {

bool ColorFromJson(const nlohmann::json& j, glm::vec4& out);
bool Vec2FromJson(const nlohmann::json& j, glm::vec2& out);
bool Vec3FromJson(const nlohmann::json& j, glm::vec3& out);
bool Vec4FromJson(const nlohmann::json& j, glm::vec4& out);
// A primitive name, or {"vertices": [[x,y,z]...], "indices": [...], "normals"?, "uvs"?}.
std::shared_ptr<Mesh> MeshFromJson(const nlohmann::json& j);
// Fields not given keep what `m` has. Texture paths are relative to the content folder.
void MaterialFromJson(const nlohmann::json& j, Material& m);

// Registers MeshRenderer, Camera, Light and RenderEnvironment with the component registry.
void RegisterRenderComponents();

}  // namespace engine
