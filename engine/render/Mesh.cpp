/*
 * Builds triangle meshes and keeps the data derived from them. Primitive() picks a Make function
 * by type, which appends vertices and clockwise triangles through Builder; the finished mesh is
 * cached and handed out again on later calls. FromArrays checks the indices first, then either
 * turns triangles to suit the given normals or computes normals from the winding. Bounds and
 * version_ do not follow edits to the public arrays by themselves, so an edit has to end with
 * MarkChanged.
 */
#include "engine/render/Mesh.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

namespace engine {
namespace {
constexpr float kPi = 3.14159265358979f;

// Appends to a mesh that may already hold geometry. Add returns the absolute index of the new
// vertex, so several shapes can share one mesh, as the cylinder's wall and caps do.
struct Builder {
  Mesh& m;
  uint32_t Add(glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
    m.vertices.push_back({p, n, uv});
    return uint32_t(m.vertices.size() - 1);
  }
  // a, b, c clockwise seen from the front.
  void Tri(uint32_t a, uint32_t b, uint32_t c) { m.indices.insert(m.indices.end(), {a, b, c}); }
  // Quad corners bl, tl, tr, br seen from the front.
  void Quad(uint32_t bl, uint32_t tl, uint32_t tr, uint32_t br) {
    // Both triangles share the bl-tr diagonal and keep the clockwise order of the corners.
    Tri(bl, tl, tr);
    Tri(bl, tr, br);
  }
};

void MakeCube(Mesh& m) {
  Builder b{m};
  // For each face: normal, and the right/up axes as seen from outside.
  const glm::vec3 faces[6][3] = {
      {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
      {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},   {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},   {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
  };
  for (auto& f : faces) {
    const glm::vec3 n = f[0], r = f[1], u = f[2];
    // The face centre lies half a unit out along the normal. For the first face c is (0, 0, -0.5),
    // which puts bl at (-0.5, -0.5, -0.5). Faces share no vertices, since each corner needs a
    // different normal per face.
    const glm::vec3 c = n * 0.5f;
    auto bl = b.Add(c - r * 0.5f - u * 0.5f, n, {0, 0});
    auto tl = b.Add(c - r * 0.5f + u * 0.5f, n, {0, 1});
    auto tr = b.Add(c + r * 0.5f + u * 0.5f, n, {1, 1});
    auto br = b.Add(c + r * 0.5f - u * 0.5f, n, {1, 0});
    b.Quad(bl, tl, tr, br);
  }
}

// A surface of revolution about Y from a profile of (radius, y, normal) rings.
struct Ring {
  float r, y;
  glm::vec2 n;  // (radial, vertical)
  float v;
};
void Revolve(Mesh& m, const std::vector<Ring>& rings, int seg) {
  Builder b{m};
  // Vertices already in the mesh shift the indices of the new ones.
  const uint32_t base = uint32_t(m.vertices.size());
  for (auto& ring : rings)
    for (int i = 0; i <= seg; ++i) {
      // Each ring gets seg + 1 vertices: the last repeats the first one's place but has u = 1, so
      // the texture does not run backwards across the seam.
      const float a = 2 * kPi * float(i) / float(seg);
      const float cx = std::sin(a), cz = std::cos(a);
      // The tiny offset keeps normalize from dividing by zero if a ring's normal is zero.
      b.Add({ring.r * cx, ring.y, ring.r * cz},
            glm::normalize(glm::vec3(ring.n.x * cx, ring.n.y, ring.n.x * cz) + glm::vec3(1e-9f)),
            {float(i) / float(seg), ring.v});
    }
  // Rings go from the bottom up; seen from outside, i grows to the left.
  for (size_t k = 0; k + 1 < rings.size(); ++k)
    for (int i = 0; i < seg; ++i) {
      // With seg = 24, k = 1, i = 0 and base = 0: br = 25, bl = 26, tr = 50, tl = 51.
      const uint32_t br = base + uint32_t(k * (seg + 1) + i);
      const uint32_t bl = br + 1, tr = br + uint32_t(seg + 1), tl = tr + 1;
      // Two neighbouring rings on the axis enclose no surface. If only one is at a pole the quad
      // stays, with one of its triangles practically without area.
      if (rings[k].r < 1e-6f && rings[k + 1].r < 1e-6f) continue;
      b.Quad(bl, tl, tr, br);
    }
}

void MakeSphere(Mesh& m) {
  std::vector<Ring> rings;
  const int stacks = 16;
  for (int k = 0; k <= stacks; ++k) {
    // phi climbs from -90 to 90 degrees, giving the bottom-up order Revolve needs. At k = 8 it is
    // 0: the equator, radius 0.5 at y = 0. On a sphere the normal is simply the direction from the
    // centre.
    const float phi = -kPi / 2 + kPi * float(k) / float(stacks);
    rings.push_back({0.5f * std::cos(phi), 0.5f * std::sin(phi), {std::cos(phi), std::sin(phi)},
                     float(k) / float(stacks)});
  }
  Revolve(m, rings, 24);
}

void MakeCapsule(Mesh& m) {
  std::vector<Ring> rings;
  // Two half spheres centred at y = -0.5 and 0.5. Each has its own equator ring, and the strip
  // Revolve puts between those two is the straight wall. v counts rings, not length: the wall gets
  // only 1/17 of the texture though it is half the height.
  const int half = 8;
  for (int k = 0; k <= half; ++k) {
    const float phi = -kPi / 2 + (kPi / 2) * float(k) / float(half);
    rings.push_back({0.5f * std::cos(phi), -0.5f + 0.5f * std::sin(phi),
                     {std::cos(phi), std::sin(phi)}, float(k) / float(2 * half + 1)});
  }
  for (int k = 0; k <= half; ++k) {
    const float phi = (kPi / 2) * float(k) / float(half);
    rings.push_back({0.5f * std::cos(phi), 0.5f + 0.5f * std::sin(phi),
                     {std::cos(phi), std::sin(phi)}, float(k + half + 1) / float(2 * half + 1)});
  }
  Revolve(m, rings, 24);
}

// A fan around a centre vertex, with a repeated last rim vertex as in Revolve. The uv circle
// touches the edges of the texture.
void Disc(Mesh& m, float y, bool up, int seg) {
  Builder b{m};
  const glm::vec3 n{0, up ? 1.0f : -1.0f, 0};
  const uint32_t c = b.Add({0, y, 0}, n, {0.5f, 0.5f});
  const uint32_t first = uint32_t(m.vertices.size());
  for (int i = 0; i <= seg; ++i) {
    const float a = 2 * kPi * float(i) / float(seg);
    b.Add({0.5f * std::sin(a), y, 0.5f * std::cos(a)}, n,
          {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)});
  }
  for (int i = 0; i < seg; ++i) {
    // Seen from above, growing angle runs clockwise (+Z toward +X).
    if (up) b.Tri(c, first + uint32_t(i), first + uint32_t(i + 1));
    else b.Tri(c, first + uint32_t(i + 1), first + uint32_t(i));
  }
}

// The caps bring their own rim vertices, because the wall's normals point outward and the caps' up
// or down; sharing them would round off the edge in the shading.
void MakeCylinder(Mesh& m) {
  Revolve(m, {{0.5f, -1, {1, 0}, 0}, {0.5f, 1, {1, 0}, 1}}, 24);
  Disc(m, 1, true, 24);
  Disc(m, -1, false, 24);
}

void MakePlane(Mesh& m) {
  Builder b{m};
  // Ten cells a side need 11 x 11 vertices, one unit apart from -5 to 5.
  const int n = 10;
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x)
      b.Add({-5.0f + float(x), 0, -5.0f + float(z)}, {0, 1, 0}, {float(x) / n, float(z) / n});
  // Seen from above (+Y, looking down with +Z up on screen): x right, z up.
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      // For x = 0, z = 0 the corners are bl = 0, br = 1, tl = 11, tr = 12.
      const uint32_t bl = uint32_t(z * (n + 1) + x), br = bl + 1;
      const uint32_t tl = bl + uint32_t(n + 1), tr = tl + 1;
      b.Quad(bl, tl, tr, br);
    }
}

void MakeQuad(Mesh& m) {
  Builder b{m};
  const glm::vec3 n{0, 0, -1};
  auto bl = b.Add({-0.5f, -0.5f, 0}, n, {0, 0});
  auto tl = b.Add({-0.5f, 0.5f, 0}, n, {0, 1});
  auto tr = b.Add({0.5f, 0.5f, 0}, n, {1, 1});
  auto br = b.Add({0.5f, -0.5f, 0}, n, {1, 0});
  b.Quad(bl, tl, tr, br);
}
}  // namespace

// Moves the eight corners and boxes the results, so after a rotation the box can be larger than
// the tightest one around the mesh.
Bounds Bounds::Transformed(const glm::mat4& m) const {
  Bounds out;
  bool first = true;
  for (int i = 0; i < 8; ++i) {
    // The bits of i choose the corner: 5 (binary 101) takes max.x, min.y, max.z.
    const glm::vec3 p{i & 1 ? max.x : min.x, i & 2 ? max.y : min.y, i & 4 ? max.z : min.z};
    const glm::vec3 q = glm::vec3(m * glm::vec4(p, 1));
    // The first corner replaces the default zero box, which would otherwise pull the origin into
    // the result.
    if (first) out.min = out.max = q, first = false;
    else out.Encapsulate(q);
  }
  return out;
}

std::optional<PrimitiveType> Mesh::ParsePrimitive(std::string_view name) {
  std::string s(name);
  // tolower is undefined for negative values, which a plain char may hold, hence the cast.
  for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  static const std::map<std::string, PrimitiveType> names = {
      {"cube", PrimitiveType::Cube},         {"sphere", PrimitiveType::Sphere},
      {"cylinder", PrimitiveType::Cylinder}, {"capsule", PrimitiveType::Capsule},
      {"plane", PrimitiveType::Plane},       {"quad", PrimitiveType::Quad}};
  auto it = names.find(s);
  if (it == names.end()) return std::nullopt;
  return it->second;
}

const char* Mesh::PrimitiveName(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Cube: return "cube";
    case PrimitiveType::Sphere: return "sphere";
    case PrimitiveType::Cylinder: return "cylinder";
    case PrimitiveType::Capsule: return "capsule";
    case PrimitiveType::Plane: return "plane";
    case PrimitiveType::Quad: return "quad";
  }
  return "cube";
}

std::shared_ptr<Mesh> Mesh::Primitive(PrimitiveType type) {
  // Primitives are shared; each renderer refers to the same mesh.
  static std::map<PrimitiveType, std::shared_ptr<Mesh>> cache;
  // The cache keeps its own reference, so a primitive outlives its users, and an edit made through
  // one pointer shows in every object that uses that type.
  if (auto it = cache.find(type); it != cache.end()) return it->second;
  auto m = std::make_shared<Mesh>();
  switch (type) {
    case PrimitiveType::Cube: MakeCube(*m); break;
    case PrimitiveType::Sphere: MakeSphere(*m); break;
    case PrimitiveType::Cylinder: MakeCylinder(*m); break;
    case PrimitiveType::Capsule: MakeCapsule(*m); break;
    case PrimitiveType::Plane: MakePlane(*m); break;
    case PrimitiveType::Quad: MakeQuad(*m); break;
  }
  m->name = PrimitiveName(type);
  m->primitive = type;
  m->RecalculateBounds();
  cache[type] = m;
  return m;
}

std::shared_ptr<Mesh> Mesh::Primitive(std::string_view name) {
  auto t = ParsePrimitive(name);
  if (!t) {
    KLOG_ERROR("render", "unknown primitive mesh '{}'", name);
    return nullptr;
  }
  return Primitive(*t);
}

// Never returns null: a bad index gives an empty mesh, for which valid() is false.
std::shared_ptr<Mesh> Mesh::FromArrays(std::vector<glm::vec3> positions,
                                       std::vector<uint32_t> indices,
                                       std::vector<glm::vec3> normals,
                                       std::vector<glm::vec2> uvs) {
  auto m = std::make_shared<Mesh>();
  m->name = "generated";
  if (indices.size() % 3 != 0) {
    KLOG_ERROR("render", "mesh index count {} is not a multiple of 3; extra indices dropped",
               indices.size());
    // Integer division rounds down: 7 indices become 6.
    indices.resize(indices.size() / 3 * 3);
  }
  // Checked up front, because the loops below and RecalculateNormals index vertices without a
  // check.
  for (uint32_t i : indices)
    if (i >= positions.size()) {
      KLOG_ERROR("render", "mesh index {} out of range ({} vertices); mesh left empty", i,
                 positions.size());
      return m;
    }
  // Normals count only if there is one per vertex; otherwise they are ignored and computed.
  // Texture coordinates of the wrong count are left at zero.
  const bool hasNormals = normals.size() == positions.size();
  m->vertices.resize(positions.size());
  for (size_t i = 0; i < positions.size(); ++i) {
    m->vertices[i].position = positions[i];
    if (hasNormals) m->vertices[i].normal = normals[i];
    if (uvs.size() == positions.size()) m->vertices[i].uv = uvs[i];
  }
  m->indices = std::move(indices);
  if (hasNormals) {
    for (size_t t = 0; t + 2 < m->indices.size(); t += 3) {
      const auto& a = m->vertices[m->indices[t]];
      const auto& b = m->vertices[m->indices[t + 1]];
      const auto& c = m->vertices[m->indices[t + 2]];
      const glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
      // For a clockwise triangle the cross product points to the front: (0,0,0), (0,0,1), (1,0,0)
      // gives (0,1,0). If that opposes the sum of the corner normals, swapping two corners turns
      // the triangle over.
      if (glm::dot(face, a.normal + b.normal + c.normal) < 0)
        std::swap(m->indices[t + 1], m->indices[t + 2]);
    }
  } else {
    m->RecalculateNormals();
  }
  m->RecalculateBounds();
  return m;
}

void Mesh::RecalculateNormals() {
  for (auto& v : vertices) v.normal = glm::vec3(0);
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    auto& a = vertices[indices[t]];
    auto& b = vertices[indices[t + 1]];
    auto& c = vertices[indices[t + 2]];
    // Left unnormalised on purpose of weight: its length is twice the triangle's area, so large
    // triangles count for more in a shared vertex's normal.
    const glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
    a.normal += face;
    b.normal += face;
    c.normal += face;
  }
  for (auto& v : vertices) {
    const float l = glm::length(v.normal);
    // Vertices used by no triangle, or whose faces cancel out, get an upward normal instead of a
    // division by zero.
    v.normal = l > 1e-12f ? v.normal / l : glm::vec3(0, 1, 0);
  }
  ++version_;
}

void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    bounds_ = {};
    return;
  }
  // Starts from a real vertex so that the origin is not included by accident.
  bounds_.min = bounds_.max = vertices[0].position;
  for (auto& v : vertices) bounds_.Encapsulate(v.position);
}

// Normals are not touched: after moving vertices, call RecalculateNormals as well if the shading
// should follow.
void Mesh::MarkChanged() {
  RecalculateBounds();
  ++version_;
}

bool Mesh::valid() const { return !vertices.empty() && !indices.empty(); }

}  // namespace engine
