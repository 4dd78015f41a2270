/*
 * Turns JSON values into colours, vectors, meshes and materials, and registers the builders that
 * make render components from JSON fields. The number, text, colour and vector readers share one
 * rule: a value that is missing or of the wrong type leaves its target as it was, so whatever a
 * new component starts with serves as the default. Each builder adds its component to the given
 * object first, then overwrites what the fields supply. The registry knows these builders only
 * once RegisterRenderComponents has run.
 */
#include "engine/render/RenderJson.h"

#include "engine/base/Log.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Folders.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderEnvironment.h"

#include <nlohmann/json.hpp>

namespace engine {
namespace {
// Reads the first N numbers of an array into `out`, which must point at N floats in a row, such as
// the x of a glm vector. Longer arrays pass and their extra entries are ignored.
template <int N>
bool VecN(const nlohmann::json& j, float* out) {
  if (!j.is_array() || j.size() < N) return false;
  // All N entries are checked before the first write, so [1, 2, "x"] fails without leaving `out`
  // half changed.
  for (int i = 0; i < N; ++i)
    if (!j[size_t(i)].is_number()) return false;
  for (int i = 0; i < N; ++i) out[i] = j[size_t(i)].get<float>();
  return true;
}
// Sets `out` only when the key is there and its JSON type fits T, so the text "5" is not taken for
// a number. The check is picked at compile time from the type of the target.
template <class T>
void Get(const nlohmann::json& j, const char* key, T& out) {
  auto it = j.find(key);
  if (it == j.end()) return;
  // bool must be tested first: it counts as an arithmetic type too, and would land in the number
  // branch, where true and false are refused.
  if constexpr (std::is_same_v<T, bool>) {
    if (it->is_boolean()) out = it->get<bool>();
  } else if constexpr (std::is_arithmetic_v<T>) {
    if (it->is_number()) out = it->get<T>();
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (it->is_string()) out = it->get<std::string>();
  }
}
void GetColor(const nlohmann::json& j, const char* key, glm::vec4& out) {
  // A malformed colour passes without a log here; ColorFromJson leaves `out` alone whenever it
  // returns false.
  if (auto it = j.find(key); it != j.end()) ColorFromJson(*it, out);
}
}  // namespace

bool ColorFromJson(const nlohmann::json& j, glm::vec4& out) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    // Starting from all ones makes "#rrggbb", which fills only three components, opaque.
    glm::vec4 c{1};
    // Two digits make one component: 7 characters give i = 0..2, 9 give i = 0..3. "#ff8000" is
    // read as "ff", "80", "00" and becomes 1, 0.502, 0 with alpha 1.
    for (size_t i = 0; i + 1 < s.size() / 2 + 1 && 1 + i * 2 + 1 < s.size(); ++i) {
      const std::string hex = s.substr(1 + i * 2, 2);
      char* end = nullptr;
      const long v = std::strtol(hex.c_str(), &end, 16);
      // strtol stops at the first character that is not a hex digit, so anything left over spoils
      // the whole colour.
      if (!end || *end) return false;
      c[int(i)] = float(v) / 255.0f;
    }
    out = c;
    return true;
  }
  // Exactly three numbers mean an opaque colour. Everything else goes to VecN<4>, which refuses
  // shorter arrays and values that are not arrays.
  if (j.is_array() && j.size() == 3) {
    glm::vec3 v;
    if (!VecN<3>(j, &v.x)) return false;
    out = glm::vec4(v, 1);
    return true;
  }
  return VecN<4>(j, &out.x);
}
bool Vec2FromJson(const nlohmann::json& j, glm::vec2& out) { return VecN<2>(j, &out.x); }
bool Vec3FromJson(const nlohmann::json& j, glm::vec3& out) { return VecN<3>(j, &out.x); }
bool Vec4FromJson(const nlohmann::json& j, glm::vec4& out) { return VecN<4>(j, &out.x); }

std::shared_ptr<Mesh> MeshFromJson(const nlohmann::json& j) {
  if (j.is_string()) return Mesh::Primitive(j.get<std::string>());
  if (!j.is_object()) return nullptr;
  std::vector<glm::vec3> pos, nrm;
  std::vector<glm::vec2> uvs;
  std::vector<uint32_t> idx;
  if (auto it = j.find("vertices"); it != j.end() && it->is_array())
    for (auto& v : *it) {
      glm::vec3 p;
      // One bad vertex rejects the mesh: indices name vertices by their place in the list, so
      // leaving one out would shift all those after it.
      if (!Vec3FromJson(v, p)) return nullptr;
      pos.push_back(p);
    }
  if (auto it = j.find("normals"); it != j.end() && it->is_array())
    for (auto& v : *it) {
      glm::vec3 p;
      if (Vec3FromJson(v, p)) nrm.push_back(p);
    }
  if (auto it = j.find("uvs"); it != j.end() && it->is_array())
    for (auto& v : *it) {
      glm::vec2 p;
      if (Vec2FromJson(v, p)) uvs.push_back(p);
    }
  if (auto it = j.find("indices"); it != j.end() && it->is_array())
    for (auto& v : *it) {
      // The sign is checked before the narrowing to 32 bits, where -1 would turn into 4294967295.
      // Numbers written with a fraction, such as 1.0, are refused as well.
      if (!v.is_number_integer() || v.get<long long>() < 0) return nullptr;
      idx.push_back(uint32_t(v.get<long long>()));
    }
  return Mesh::FromArrays(std::move(pos), std::move(idx), std::move(nrm), std::move(uvs));
}

void MaterialFromJson(const nlohmann::json& j, Material& m) {
  if (!j.is_object()) return;
  GetColor(j, "color", m.color);
  if (auto it = j.find("texture"); it != j.end() && it->is_string()) {
    std::filesystem::path p = it->get<std::string>();
    // An absolute path is used as it stands. The joined path is also the key under which
    // Texture::Load shares textures.
    if (p.is_relative()) p = Folders::Get().content / p;
    m.texture = Texture::Load(p.string());
  }
  if (auto it = j.find("textureScale"); it != j.end()) Vec2FromJson(*it, m.textureScale);
  if (auto it = j.find("textureOffset"); it != j.end()) Vec2FromJson(*it, m.textureOffset);
  Get(j, "transparent", m.transparent);
  Get(j, "renderQueue", m.renderQueue);
  Get(j, "unlit", m.unlit);
  Get(j, "doubleSided", m.doubleSided);
  Get(j, "specular", m.specular);
}

void RegisterRenderComponents() {
  ComponentRegistry::Register("MeshRenderer", [](GameObject& g, const nlohmann::json& f) {
    auto* r = g.AddComponent<MeshRenderer>();
    if (auto it = f.find("mesh"); it != f.end()) {
      // "mesh" wins over "primitive" when both are given. A mesh that cannot be read is logged,
      // but the renderer is still added, with a null mesh.
      r->mesh = MeshFromJson(*it);
      if (!r->mesh) KLOG_ERROR("render", "'{}': mesh not understood", g.name);
    } else if (auto p = f.find("primitive"); p != f.end() && p->is_string()) {
      r->mesh = Mesh::Primitive(p->get<std::string>());
    }
    if (auto it = f.find("materials"); it != f.end() && it->is_array()) {
      // The list replaces the materials already there, and each entry starts from a fresh
      // Material, so nothing carries over from one entry to the next.
      r->materials.clear();
      for (auto& mj : *it) {
        Material m;
        MaterialFromJson(mj, m);
        r->materials.push_back(m);
      }
    }
    // Runs after the list, so its fields change the first material on top of what "materials" gave
    // it; the shorthand below comes last and wins over both.
    if (auto it = f.find("material"); it != f.end()) MaterialFromJson(*it, r->material());
    // Shorthand: material fields given directly on the renderer set its first material.
    MaterialFromJson(f, r->material());
    Get(f, "castShadows", r->castShadows);
    Get(f, "receiveShadows", r->receiveShadows);
    Get(f, "seeThrough", r->seeThrough);
    GetColor(f, "seeThroughColor", r->seeThroughColor);
    return r;
  });
  ComponentRegistry::Register("Camera", [](GameObject& g, const nlohmann::json& f) {
    auto* c = g.AddComponent<Camera>();
    Get(f, "orthographic", c->orthographic);
    Get(f, "fieldOfView", c->fieldOfView);
    Get(f, "orthographicSize", c->orthographicSize);
    Get(f, "nearClipPlane", c->nearClipPlane);
    Get(f, "farClipPlane", c->farClipPlane);
    // Stays empty when the field is missing or not a string, which keeps the camera's own flags
    // without a warning; only an unknown word is logged.
    std::string flags;
    Get(f, "clearFlags", flags);
    if (flags == "Skybox") c->clearFlags = CameraClearFlags::Skybox;
    else if (flags == "SolidColor") c->clearFlags = CameraClearFlags::SolidColor;
    else if (flags == "Depth") c->clearFlags = CameraClearFlags::Depth;
    else if (flags == "Nothing") c->clearFlags = CameraClearFlags::Nothing;
    else if (!flags.empty()) KLOG_WARN("render", "'{}': unknown clearFlags '{}'", g.name, flags);
    GetColor(f, "backgroundColor", c->backgroundColor);
    if (auto it = f.find("rect"); it != f.end()) Vec4FromJson(*it, c->rect);
    Get(f, "depth", c->depth);
    Get(f, "cullingMask", c->cullingMask);
    return c;
  });
  ComponentRegistry::Register("Light", [](GameObject& g, const nlohmann::json& f) {
    auto* l = g.AddComponent<Light>();
    GetColor(f, "color", l->color);
    Get(f, "intensity", l->intensity);
    // Works like clearFlags above: empty means not given, and an unknown word warns and keeps the
    // light's setting.
    std::string sh;
    Get(f, "shadows", sh);
    if (sh == "None") l->shadows = LightShadows::None;
    else if (sh == "Hard") l->shadows = LightShadows::Hard;
    else if (sh == "Soft") l->shadows = LightShadows::Soft;
    else if (!sh.empty()) KLOG_WARN("render", "'{}': unknown shadows '{}'", g.name, sh);
    Get(f, "shadowStrength", l->shadowStrength);
    Get(f, "shadowBias", l->shadowBias);
    return l;
  });
  ComponentRegistry::Register("RenderEnvironment", [](GameObject& g, const nlohmann::json& f) {
    auto* e = g.AddComponent<RenderEnvironment>();
    EnvironmentSettings& s = e->settings;
    GetColor(f, "skyColor", s.skyColor);
    GetColor(f, "horizonColor", s.horizonColor);
    GetColor(f, "groundColor", s.groundColor);
    GetColor(f, "ambientColor", s.ambientColor);
    Get(f, "fog", s.fog);
    GetColor(f, "fogColor", s.fogColor);
    std::string mode;
    Get(f, "fogMode", mode);
    // Any other word keeps the current mode, which is Linear in a new EnvironmentSettings.
    if (mode == "Exponential") s.fogMode = FogMode::Exponential;
    else if (mode == "Linear") s.fogMode = FogMode::Linear;
    Get(f, "fogStart", s.fogStart);
    Get(f, "fogEnd", s.fogEnd);
    Get(f, "fogDensity", s.fogDensity);
    return e;
  });
}

}  // namespace engine
