/*
 * Turns template JSON into physics components, and physics materials into JSON and back.
 * RegisterPhysicsComponents gives the registry one factory per component type. Each factory adds
 * the component to the GameObject and sets its own fields from the JSON; the collider factories
 * then finish with ReadCollider for the fields that colliders have in common. The small typed
 * readers treat a missing key and a value of the wrong type alike, by returning the caller's
 * default, so a partly filled template still gives a usable component.
 */
#include "engine/base/Log.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsJson.h"
#include "engine/physics/Rigidbody.h"

#include <nlohmann/json.hpp>

namespace engine {

using nlohmann::json;

// All or nothing: one bad element, as in [1, "2", 3], gives the whole fallback and not a mix. An
// array must have exactly three elements, while an object may carry further keys.
glm::vec3 JsonVec3(const json& j, const glm::vec3& fallback) {
  if (j.is_array() && j.size() == 3 && j[0].is_number() && j[1].is_number() && j[2].is_number())
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
  if (j.is_object() && j.contains("x") && j.contains("y") && j.contains("z") && j["x"].is_number() &&
      j["y"].is_number() && j["z"].is_number())
    return {j["x"].get<float>(), j["y"].get<float>(), j["z"].get<float>()};
  return fallback;
}

namespace {

// Takes whole numbers as well as fractions, so "mass": 2 works. I() below is stricter: 1.0 is not
// an integer in JSON terms and gives the default.
float F(const json& j, const char* k, float d) {
  auto it = j.find(k);
  return it != j.end() && it->is_number() ? it->get<float>() : d;
}
bool B(const json& j, const char* k, bool d) {
  auto it = j.find(k);
  return it != j.end() && it->is_boolean() ? it->get<bool>() : d;
}
int I(const json& j, const char* k, int d) {
  auto it = j.find(k);
  return it != j.end() && it->is_number_integer() ? it->get<int>() : d;
}
glm::vec3 V(const json& j, const char* k, const glm::vec3& d) {
  auto it = j.find(k);
  return it != j.end() ? JsonVec3(*it, d) : d;
}

// A number goes through the same parser as a name, since ParseCombineMode also knows the digits: 2
// becomes "2" and then Multiply. A failed parse leaves m at the default d.
PhysicsMaterialCombine Mode(const json& j, const char* k, PhysicsMaterialCombine d) {
  auto it = j.find(k);
  if (it == j.end()) return d;
  PhysicsMaterialCombine m = d;
  if (it->is_string()) ParseCombineMode(it->get<std::string>(), m);
  if (it->is_number_integer()) ParseCombineMode(std::to_string(it->get<int>()), m);
  return m;
}

// A missing isTrigger or center is written as false or zero, whereas the enabled state and the
// material are touched only when the template has them.
void ReadCollider(Collider& c, const json& j) {
  c.SetIsTrigger(B(j, "isTrigger", false));
  c.SetCenter(V(j, "center", glm::vec3(0)));
  if (auto it = j.find("material"); it != j.end() && it->is_object()) {
    // Starts from a default-built material, so {"bounciness": 0.8} keeps friction 0.6. Each call
    // makes a material of its own, so two colliders read from equal JSON do not share one.
    PhysicsMaterial m;
    ReadPhysicsMaterial(*it, m);
    c.SetSharedMaterial(PhysicsMaterial::Make(m));
  }
  if (auto it = j.find("enabled"); it != j.end() && it->is_boolean()) c.SetEnabled(it->get<bool>());
}

template <class T>
T* Add(GameObject& g) {
  return g.AddComponent<T>();
}

}  // namespace

// Each reader gets the field's present value as its default, which is how a missing or mistyped
// field stays as it was.
void ReadPhysicsMaterial(const json& j, PhysicsMaterial& m) {
  if (!j.is_object()) return;
  if (auto it = j.find("name"); it != j.end() && it->is_string()) m.name = it->get<std::string>();
  m.dynamicFriction = F(j, "dynamicFriction", m.dynamicFriction);
  m.staticFriction = F(j, "staticFriction", m.staticFriction);
  m.bounciness = F(j, "bounciness", m.bounciness);
  m.rollingFriction = F(j, "rollingFriction", m.rollingFriction);
  m.frictionCombine = Mode(j, "frictionCombine", m.frictionCombine);
  m.bounceCombine = Mode(j, "bounceCombine", m.bounceCombine);
}

// Uses the same keys as ReadPhysicsMaterial and writes the modes as names that ParseCombineMode
// accepts, so the result can be read back. A new material field has to be added in both functions.
json WritePhysicsMaterial(const PhysicsMaterial& m) {
  return json{{"name", m.name},
              {"dynamicFriction", m.dynamicFriction},
              {"staticFriction", m.staticFriction},
              {"bounciness", m.bounciness},
              {"rollingFriction", m.rollingFriction},
              {"frictionCombine", CombineModeName(m.frictionCombine)},
              {"bounceCombine", CombineModeName(m.bounceCombine)}};
}

void RegisterPhysicsComponents() {
  ComponentRegistry::Register("Rigidbody", [](GameObject& g, const json& j) -> Component* {
    auto* r = Add<Rigidbody>(g);
    r->SetMass(F(j, "mass", 1.0f));
    r->SetDrag(F(j, "drag", 0.0f));
    r->SetAngularDrag(F(j, "angularDrag", 0.05f));
    r->SetUseGravity(B(j, "useGravity", true));
    r->SetIsKinematic(B(j, "isKinematic", false));
    // The default is the new component's own threshold, so that number is kept in the component
    // and not repeated here.
    r->SetSleepThreshold(F(j, "sleepThreshold", r->sleepThreshold()));
    r->SetSleepAngularThreshold(F(j, "sleepAngularThreshold", r->sleepAngularThreshold()));
    if (auto it = j.find("collisionDetectionMode"); it != j.end()) {
      if ((it->is_string() && *it == "Continuous") || (it->is_number_integer() && *it == 1))
        r->SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
    }
    // An integer is taken as ready-made flag bits. An array of names is OR-ed together, so
    // ["FreezePositionX", "FreezeRotation"] sets both groups, and unknown names add nothing.
    if (auto it = j.find("constraints"); it != j.end()) {
      int flags = 0;
      if (it->is_number_integer()) flags = it->get<int>();
      if (it->is_array())
        for (auto& e : *it) {
          if (!e.is_string()) continue;
          const std::string s = e.get<std::string>();
          static const std::pair<const char*, int> names[] = {
              {"FreezePositionX", kFreezePositionX}, {"FreezePositionY", kFreezePositionY},
              {"FreezePositionZ", kFreezePositionZ}, {"FreezeRotationX", kFreezeRotationX},
              {"FreezeRotationY", kFreezeRotationY}, {"FreezeRotationZ", kFreezeRotationZ},
              {"FreezePosition", kFreezePosition},   {"FreezeRotation", kFreezeRotation},
              {"FreezeAll", kFreezeAll}};
          for (auto& [n, f] : names)
            if (s == n) flags |= f;
        }
      r->SetConstraints(flags);
    }
    r->SetVelocity(V(j, "velocity", glm::vec3(0)));
    r->SetAngularVelocity(V(j, "angularVelocity", glm::vec3(0)));
    return r;
  });
  ComponentRegistry::Register("BoxCollider", [](GameObject& g, const json& j) -> Component* {
    auto* c = Add<BoxCollider>(g);
    c->SetSize(V(j, "size", glm::vec3(1)));
    ReadCollider(*c, j);
    return c;
  });
  ComponentRegistry::Register("SphereCollider", [](GameObject& g, const json& j) -> Component* {
    auto* c = Add<SphereCollider>(g);
    c->SetRadius(F(j, "radius", 0.5f));
    ReadCollider(*c, j);
    return c;
  });
  ComponentRegistry::Register("CapsuleCollider", [](GameObject& g, const json& j) -> Component* {
    auto* c = Add<CapsuleCollider>(g);
    c->SetRadius(F(j, "radius", 0.5f));
    c->SetHeight(F(j, "height", 2.0f));
    // BuildShape uses this as an axis index: 0 is X, 1 is Y and 2 is Z, with other values clamped
    // into that range.
    c->SetDirection(I(j, "direction", 1));
    ReadCollider(*c, j);
    return c;
  });
  ComponentRegistry::Register("MeshCollider", [](GameObject& g, const json& j) -> Component* {
    auto* c = Add<MeshCollider>(g);
    std::vector<glm::vec3> verts;
    std::vector<uint32_t> idx;
    // The first element decides the form: nested triples or one flat run of numbers. A bad nested
    // entry becomes the origin, so the vertices after it keep their index. In a flat run a
    // leftover tail is dropped: 7 numbers give 2 vertices.
    if (auto it = j.find("vertices"); it != j.end() && it->is_array()) {
      const json& a = *it;
      if (!a.empty() && a[0].is_array()) {
        for (auto& v : a) verts.push_back(JsonVec3(v, glm::vec3(0)));
      } else {
        for (size_t i = 0; i + 2 < a.size(); i += 3)
          if (a[i].is_number() && a[i + 1].is_number() && a[i + 2].is_number())
            verts.push_back({a[i].get<float>(), a[i + 1].get<float>(), a[i + 2].get<float>()});
      }
    }
    // Only the lower bound is checked here. BuildShape compares the indices with the vertex count
    // and skips a triangle that reaches past it.
    if (auto it = j.find("indices"); it != j.end() && it->is_array())
      for (auto& v : *it)
        if (v.is_number_integer() && v.get<long long>() >= 0) idx.push_back(v.get<uint32_t>());
    // The box works on the same two lists, so it has to come before they are moved into the mesh.
    if (auto it = j.find("box"); it != j.end() && it->is_object())
      BoxTriangles(V(*it, "center", glm::vec3(0)), V(*it, "size", glm::vec3(1)), verts, idx);
    c->SetMesh(std::move(verts), std::move(idx));
    c->SetConvex(B(j, "convex", false));
    c->SetSmoothEdges(B(j, "smoothEdges", true));
    ReadCollider(*c, j);
    return c;
  });
}

}  // namespace engine
