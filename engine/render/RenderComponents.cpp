/*
 * Implements the render components and the global quality settings. Each component type has one
 * list of plain pointers, joined in OnEnable and left in OnDisable and again in the destructor, so
 * lookups such as Camera::main() need not walk the scene. Those lookups, apart from
 * MeshRenderer::All(), also skip entries that are not live. The camera's conversions rest on
 * pixelRect and its matrices, so screen points are in pixels of the whole screen, not of the
 * camera's own rectangle.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderEnvironment.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace engine {
namespace {
template <class T>
std::vector<T*>& Registry() {
  // Each T gets a list of its own, created on first use.
  static std::vector<T*> list;
  return list;
}
template <class T>
void Enlist(T* t) {
  auto& l = Registry<T>();
  // Enabling twice must not list an object twice, or it would be visited twice.
  if (std::find(l.begin(), l.end(), t) == l.end()) l.push_back(t);
}
template <class T>
void Delist(T* t) {
  // Erasing a pointer that is not listed does nothing, so the destructor can repeat what OnDisable
  // has done.
  std::erase(Registry<T>(), t);
}
bool Live(const Component* c) { return !c->IsDestroyed() && c->isActiveAndEnabled(); }
}  // namespace

// ---- MeshRenderer --------------------------------------------------------------------------

Material& MeshRenderer::material() {
  // Guarantees that materials[0] exists. SetColor has no such step and does nothing on an empty
  // list.
  if (materials.empty()) materials.emplace_back();
  return materials[0];
}

void MeshRenderer::SetColor(const glm::vec4& c) {
  for (auto& m : materials) m.color = c;
}

Bounds MeshRenderer::worldBounds() const {
  const glm::mat4 m = transform()->localToWorldMatrix();
  if (!mesh || mesh->vertices.empty()) {
    // The fourth column of the matrix is the object's world position.
    const glm::vec3 p = glm::vec3(m[3]);
    return {p, p};
  }
  return mesh->bounds().Transformed(m);
}

const std::vector<MeshRenderer*>& MeshRenderer::All() { return Registry<MeshRenderer>(); }
void MeshRenderer::OnEnable() { Enlist(this); }
void MeshRenderer::OnDisable() { Delist(this); }
MeshRenderer::~MeshRenderer() { Delist(this); }

// ---- Camera --------------------------------------------------------------------------------

glm::vec4 Camera::pixelRect() const {
  const float w = float(Screen::width()), h = float(Screen::height());
  // Both edges are clamped, not the size, so a rectangle reaching off the screen is cut: (0.5, 0,
  // 1, 1) on 800 x 600 gives (400, 0, 400, 600).
  const float x0 = std::clamp(rect.x, 0.0f, 1.0f), y0 = std::clamp(rect.y, 0.0f, 1.0f);
  const float x1 = std::clamp(rect.x + rect.z, 0.0f, 1.0f);
  const float y1 = std::clamp(rect.y + rect.w, 0.0f, 1.0f);
  return {x0 * w, y0 * h, std::max(x1 - x0, 0.0f) * w, std::max(y1 - y0, 0.0f) * h};
}

float Camera::aspect() const {
  const glm::vec4 r = pixelRect();
  // A view without height would divide by zero, so it counts as square.
  return r.w > 0 ? r.z / r.w : 1.0f;
}

glm::mat4 Camera::worldToCameraMatrix() const {
  // The camera looks along +Z of its object; GL's eye space looks along -Z.
  const Transform* t = transform();
  // Built from position and rotation only, so scaling the camera's object does not distort the
  // view.
  glm::mat4 world = glm::translate(glm::mat4(1), t->position()) * glm::mat4_cast(t->rotation());
  return glm::scale(glm::mat4(1), glm::vec3(1, 1, -1)) * glm::inverse(world);
}

glm::mat4 Camera::projectionMatrix() const {
  const float n = std::max(nearClipPlane, 1e-4f);
  // Keeps far beyond near and near above zero; equal planes, or a perspective near plane at 0,
  // would break the projection's depth.
  const float f = std::max(farClipPlane, n + 1e-3f);
  if (orthographic) {
    // orthographicSize is half the height of the view: 5 at aspect 2 shows 20 x 10 units.
    const float hh = orthographicSize, hw = orthographicSize * aspect();
    return glm::ortho(-hw, hw, -hh, hh, n, f);
  }
  return glm::perspective(glm::radians(std::clamp(fieldOfView, 0.01f, 179.0f)), aspect(), n, f);
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
  const glm::vec4 eye = worldToCameraMatrix() * glm::vec4(world, 1);
  const glm::vec4 clip = projectionMatrix() * eye;
  // In perspective w reaches 0 in the plane through the camera; the floor avoids dividing by it.
  const float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
  // z is the distance in front of the camera. It is negative for points behind, whose x and y are
  // mirrored in perspective, so callers should check it first.
  return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, -eye.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
  const glm::vec3 v = WorldToViewportPoint(world);
  const glm::vec4 r = pixelRect();
  return {r.x + v.x * r.z, r.y + v.y * r.w, v.z};
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
  const Ray ray = ScreenPointToRay({screen.x, screen.y});
  // z is the distance along the view axis, not along the ray.
  const glm::vec3 fwd = transform()->forward();
  const float cosA = glm::dot(ray.direction, fwd);
  // An orthographic ray starts on the near plane, so that stretch is already covered: with near
  // 0.3 and z = 10 it travels 9.7.
  if (orthographic) return ray.origin + ray.direction * (screen.z - nearClipPlane);
  // Dividing by the cosine turns depth into length along the ray: depth 10 at 60 degrees off the
  // axis needs 20.
  return transform()->position() + ray.direction * (screen.z / std::max(cosA, 1e-6f));
}

Ray Camera::ScreenPointToRay(const glm::vec2& screen) const {
  const glm::vec4 r = pixelRect();
  // Maps the camera's rectangle to -1..1; a rectangle without size gives the centre instead of a
  // division by zero.
  const float nx = r.z > 0 ? (screen.x - r.x) / r.z * 2 - 1 : 0;
  const float ny = r.w > 0 ? (screen.y - r.y) / r.w * 2 - 1 : 0;
  const glm::mat4 inv = glm::inverse(viewProjection());
  // Takes the same screen point on the near (-1) and far (1) planes back to world space. The
  // division by w must come before subtracting, as the inverse projection leaves each point with
  // its own w.
  glm::vec4 a = inv * glm::vec4(nx, ny, -1, 1), b = inv * glm::vec4(nx, ny, 1, 1);
  a /= a.w;
  b /= b.w;
  Ray ray;
  ray.origin = glm::vec3(a);
  ray.direction = glm::normalize(glm::vec3(b - a));
  return ray;
}

Camera* Camera::main() {
  Camera* best = nullptr;
  for (Camera* c : Registry<Camera>()) {
    if (!Live(c)) continue;
    // The first live camera with the tag wins whatever its depth. Otherwise the lowest depth does,
    // and on a tie the one enabled earlier.
    if (c->gameObject()->CompareTag("MainCamera")) return c;
    if (!best || c->depth < best->depth) best = c;
  }
  return best;
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  for (Camera* c : Registry<Camera>())
    if (Live(c)) out.push_back(c);
  // The stable sort keeps cameras of equal depth in the order they were enabled.
  std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  return out;
}

void Camera::OnEnable() { Enlist(this); }
void Camera::OnDisable() { Delist(this); }
Camera::~Camera() { Delist(this); }

// ---- Light ---------------------------------------------------------------------------------

glm::vec3 Light::direction() const { return glm::normalize(transform()->forward()); }

Light* Light::main() {
  for (Light* l : Registry<Light>())
    if (Live(l)) return l;
  return nullptr;
}
void Light::OnEnable() { Enlist(this); }
void Light::OnDisable() { Delist(this); }
Light::~Light() { Delist(this); }

// ---- Environment and quality --------------------------------------------------------------

// The renderer asks every frame: the environments in force are kept in a list (in the order
// they were enabled) rather than found among all objects.
EnvironmentSettings RenderEnvironment::Current() {
  Scene* active = SceneManager::GetActiveScene();
  RenderEnvironment* any = nullptr;
  for (RenderEnvironment* e : Registry<RenderEnvironment>()) {
    if (!Live(e)) continue;
    // A live environment in the active scene wins; failing that the first live one anywhere is
    // used, then the defaults.
    if (active && e->gameObject()->scene() == active) return e->settings;
    if (!any) any = e;
  }
  return any ? any->settings : EnvironmentSettings{};
}

void RenderEnvironment::OnEnable() { Enlist(this); }
void RenderEnvironment::OnDisable() { Delist(this); }
RenderEnvironment::~RenderEnvironment() { Delist(this); }

namespace {
bool gShadows = true;
// Software GL (the desktop stand-in for a phone's GPU) pays dearly for multisampling.
int gMsaa = 0;
int gShadowRes = 1024;
}  // namespace

bool QualitySettings::shadows() { return gShadows; }
void QualitySettings::SetShadows(bool on) { gShadows = on; }
int QualitySettings::antiAliasing() { return gMsaa; }
// Rounds down to 8, 4, 2 or 0 samples: 6 becomes 4, 1 becomes 0.
void QualitySettings::SetAntiAliasing(int s) { gMsaa = s >= 8 ? 8 : s >= 4 ? 4 : s >= 2 ? 2 : 0; }
int QualitySettings::shadowResolution() { return gShadowRes; }
// Only limits the range; 300 stays 300 and is not rounded to a power of two.
void QualitySettings::SetShadowResolution(int p) { gShadowRes = std::clamp(p, 256, 4096); }

}  // namespace engine
