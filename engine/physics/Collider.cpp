/*
 * Holds the settings of collision shapes and passes changes on to the physics world. A setter
 * stores its value and flags the collider's slot and the world as dirty; nothing is rebuilt here,
 * and without a slot only the stored value changes. The second half turns boxes into triangles and
 * merges box and mesh colliders into one mesh in the owner's local space, leaving out box faces
 * that coincide.
 */
#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorldImpl.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace engine {

namespace {
// Returns nullptr when there is no current world, so each caller tests the result before using it.
PhysicsWorld::Impl* WorldImpl() {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w ? &w->impl() : nullptr;
}
}  // namespace

// A slot still set means the world has a record pointing here, which must go before this object
// does.
Collider::~Collider() {
  if (slot_)
    if (auto* w = WorldImpl()) w->RemoveCollider(this);
}

void Collider::OnEnable() {
  if (auto* w = WorldImpl()) w->AddCollider(this);
}

void Collider::OnDisable() {
  if (auto* w = WorldImpl()) w->RemoveCollider(this);
}

// The slot's flag marks which shape is stale, and the world's flag that there is something to
// update.
void Collider::MarkShapeDirty() {
  if (slot_) {
    slot_->shapeDirty = true;
    if (auto* w = WorldImpl()) w->MarkDirty();
  }
}

void Collider::SetIsTrigger(bool t) {
  // Setting the same value again must not mark the shape dirty.
  if (isTrigger_ == t) return;
  isTrigger_ = t;
  MarkShapeDirty();
}

void Collider::SetSharedMaterial(PhysicsMaterialPtr m) { material_ = std::move(m); }

PhysicsMaterial& Collider::material() {
  // Copy on write: a use count above 1 means someone else holds the material too. With two
  // colliders on one material the count is 2, so the caller gets a copy and the other collider
  // keeps its values.
  if (!material_)
    material_ = std::make_shared<PhysicsMaterial>();
  else if (material_.use_count() > 1)
    material_ = std::make_shared<PhysicsMaterial>(*material_);
  return *material_;
}

void Collider::SetCenter(const glm::vec3& c) {
  center_ = c;
  MarkShapeDirty();
}

int Collider::layer() const { return gameObject()->layer; }

Rigidbody* Collider::attachedRigidbody() const { return slot_ ? slot_->owner : nullptr; }

PhysicsBounds Collider::bounds() const {
  PhysicsBounds out;
  if (slot_ && slot_->body && slot_->shape) {
    btTransform x;
    // On a dynamic body the shape is one child of a compound, so its pose is the body's transform
    // times the child's. On other bodies the body's transform alone places it.
    if (slot_->body->kind == Body::Kind::Dynamic && slot_->child >= 0)
      x = slot_->body->rb->getWorldTransform() * slot_->body->compound->getChildTransform(slot_->child);
    else
      x = slot_->body->rb->getWorldTransform();
    btVector3 mn, mx;
    slot_->shape->getAabb(x, mn, mx);
    out.min = ToGlm(mn);
    out.max = ToGlm(mx);
    return out;
  }
  // With no body or shape to measure, the result is a box of zero size at the collider's centre in
  // world space.
  const glm::vec3 p = transform()->TransformPoint(center_);
  out.min = out.max = p;
  return out;
}

void BoxCollider::SetSize(const glm::vec3& s) {
  size_ = s;
  MarkShapeDirty();
}
void SphereCollider::SetRadius(float r) {
  radius_ = r;
  MarkShapeDirty();
}
void CapsuleCollider::SetRadius(float r) {
  radius_ = r;
  MarkShapeDirty();
}
void CapsuleCollider::SetHeight(float h) {
  height_ = h;
  MarkShapeDirty();
}
void CapsuleCollider::SetDirection(int a) {
  // Out-of-range axes are clamped: 5 becomes 2 (Z) and -1 becomes 0 (X).
  direction_ = std::clamp(a, 0, 2);
  MarkShapeDirty();
}

void MeshCollider::SetMesh(std::vector<glm::vec3> v, std::vector<uint32_t> i) {
  vertices_ = std::move(v);
  indices_ = std::move(i);
  MarkShapeDirty();
}

void MeshCollider::AppendMesh(const std::vector<glm::vec3>& v, const std::vector<uint32_t>& i) {
  // Must be read before the insert. With 4 vertices already stored, an incoming index 0 becomes 4.
  const uint32_t base = static_cast<uint32_t>(vertices_.size());
  vertices_.insert(vertices_.end(), v.begin(), v.end());
  for (uint32_t k : i) indices_.push_back(k + base);
  MarkShapeDirty();
}

void MeshCollider::SetConvex(bool c) {
  convex_ = c;
  MarkShapeDirty();
}
void MeshCollider::SetSmoothEdges(bool s) {
  smoothEdges_ = s;
  MarkShapeDirty();
}

namespace {
// The six faces of a box as quads (corner order around each face, outward winding).
void BoxQuads(const glm::vec3& c, const glm::vec3& size, std::vector<std::array<glm::vec3, 4>>& out) {
  const glm::vec3 h = size * 0.5f;
  auto P = [&](float x, float y, float z) { return c + glm::vec3(x * h.x, y * h.y, z * h.z); };
  out.push_back({P(1, -1, -1), P(1, 1, -1), P(1, 1, 1), P(1, -1, 1)});      // +X
  out.push_back({P(-1, -1, -1), P(-1, -1, 1), P(-1, 1, 1), P(-1, 1, -1)});  // -X
  out.push_back({P(-1, 1, -1), P(-1, 1, 1), P(1, 1, 1), P(1, 1, -1)});      // +Y
  out.push_back({P(-1, -1, -1), P(1, -1, -1), P(1, -1, 1), P(-1, -1, 1)});  // -Y
  out.push_back({P(-1, -1, 1), P(1, -1, 1), P(1, 1, 1), P(-1, 1, 1)});      // +Z
  out.push_back({P(-1, -1, -1), P(-1, 1, -1), P(1, 1, -1), P(1, -1, -1)});  // -Z
}

void AddQuad(const std::array<glm::vec3, 4>& q, std::vector<glm::vec3>& v, std::vector<uint32_t>& idx) {
  // Each quad brings its own four vertices, split along the diagonal from corner 0 to corner 2,
  // which keeps the winding. With 8 vertices present the indices are 8, 9, 10 and 8, 10, 11.
  const uint32_t b = static_cast<uint32_t>(v.size());
  v.insert(v.end(), q.begin(), q.end());
  for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) idx.push_back(b + k);
}

// Quantised corner set of a quad, for finding faces that meet face to face.
std::array<std::array<int64_t, 3>, 4> QuadKey(const std::array<glm::vec3, 4>& q) {
  std::array<std::array<int64_t, 3>, 4> k;
  // Rounds to a thousandth of a unit, so 0.4998 and 0.5 both give 500 despite small transform
  // errors.
  for (int i = 0; i < 4; ++i)
    for (int a = 0; a < 3; ++a) k[i][a] = static_cast<int64_t>(std::llround(q[i][a] * 1000.0f));
  // Touching faces list their corners in opposite winding; sorting gives both the same key.
  std::sort(k.begin(), k.end());
  return k;
}
}  // namespace

void BoxTriangles(const glm::vec3& center, const glm::vec3& size, std::vector<glm::vec3>& vertices,
                  std::vector<uint32_t>& indices) {
  // Appends 24 vertices and 36 indices to whatever the vectors already hold.
  std::vector<std::array<glm::vec3, 4>> quads;
  BoxQuads(center, size, quads);
  for (auto& q : quads) AddQuad(q, vertices, indices);
}

MeshCollider* MergeIntoMeshCollider(GameObject* owner, const std::vector<Collider*>& sources,
                                    bool disableSources, std::vector<int>* triangleSources) {
  if (!owner || sources.empty()) return nullptr;
  const glm::mat4 toOwner = owner->transform()->worldToLocalMatrix();
  std::vector<std::array<glm::vec3, 4>> quads;
  std::vector<int> quadSource, triSource;
  std::vector<glm::vec3> verts;
  std::vector<uint32_t> idx;
  Collider* first = nullptr;
  for (size_t si = 0; si < sources.size(); ++si) {
    Collider* c = sources[si];
    if (!c) continue;
    // From the source's local space through world space into the owner's.
    const glm::mat4 m = toOwner * c->transform()->localToWorldMatrix();
    auto X = [&](const glm::vec3& p) { return glm::vec3(m * glm::vec4(p, 1.0f)); };
    if (auto* box = dynamic_cast<BoxCollider*>(c)) {
      std::vector<std::array<glm::vec3, 4>> local;
      BoxQuads(box->center(), box->size(), local);
      for (auto& q : local) quads.push_back({X(q[0]), X(q[1]), X(q[2]), X(q[3])});
      // Resizing fills just the new entries, so quads of earlier sources keep their index.
      quadSource.resize(quads.size(), static_cast<int>(si));
    } else if (auto* mesh = dynamic_cast<MeshCollider*>(c)) {
      const uint32_t base = static_cast<uint32_t>(verts.size());
      for (const glm::vec3& v : mesh->vertices()) verts.push_back(X(v));
      for (uint32_t k : mesh->indices()) idx.push_back(base + k);
      // Entry t names the source of the triangle whose indices start at 3 * t, so this must grow
      // in step with idx.
      triSource.resize(idx.size() / 3, static_cast<int>(si));
    } else {
      continue;
    }
    // The first box or mesh found, which need not be the first entry of sources.
    if (!first) first = c;
  }
  if (!first) return nullptr;
  // Faces where two pieces meet face to face are inside the merged floor: drop both.
  std::map<std::array<std::array<int64_t, 3>, 4>, int> count;
  // Two unit boxes centred at x = 0 and x = 1 share the face at x = 0.5: its key counts 2, so 10
  // of 12 quads remain, giving 20 triangles. Mesh triangles take no part in this.
  for (auto& q : quads) ++count[QuadKey(q)];
  for (size_t qi = 0; qi < quads.size(); ++qi)
    if (count[QuadKey(quads[qi])] == 1) {
      AddQuad(quads[qi], verts, idx);
      // Box faces come after all mesh triangles, so triangle order does not follow source order.
      triSource.resize(idx.size() / 3, quadSource[qi]);
    }
  auto* mc = owner->AddComponent<MeshCollider>();
  mc->SetSharedMaterial(first->sharedMaterial());
  mc->SetIsTrigger(first->isTrigger());
  mc->SetMesh(std::move(verts), std::move(idx));
  if (triangleSources) *triangleSources = std::move(triSource);
  if (disableSources)
    for (Collider* c : sources)
      if (c) c->SetEnabled(false);
  return mc;
}

}  // namespace engine
