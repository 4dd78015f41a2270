/*
 * Builds the course components from JSON fields when a template or scene names them. A factory
 * adds the component, overlays the fields it finds and returns it, so absent or mistyped fields
 * leave the component's defaults. The sign's faces take a second step: the factory collects their
 * objects, and a helper component connects them on Awake.
 */
#include "game/physics/CourseComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Prefab.h"
#include "game/physics/CourseBuilder.h"
#include "game/physics/HoleInfo.h"
#include "game/physics/HoleNumber.h"

#include <nlohmann/json.hpp>

namespace kelvo {
namespace {

using nlohmann::json;

template <class T>
void Get(const json& j, const char* key, T& out) {
  auto it = j.find(key);
  if (it == j.end()) return;
  // bool has to be tested before the arithmetic case, since it is an arithmetic type too and a
  // JSON true is not a number. In that case numbers are converted to T, so 2.7 read into an
  // integer becomes 2.
  if constexpr (std::is_same_v<T, bool>) {
    if (it->is_boolean()) out = it->get<bool>();
  } else if constexpr (std::is_arithmetic_v<T>) {
    if (it->is_number()) out = it->get<T>();
  } else {
    if (it->is_string()) out = it->get<std::string>();
  }
}

// All or nothing: the vector is filled in a local copy first, so [1, 2, "x"] leaves `out`
// untouched instead of half changed. The length must match N exactly.
template <int N>
void GetVec(const json& j, const char* key, glm::vec<N, float>& out) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_array() || it->size() != N) return;
  glm::vec<N, float> v;
  for (int i = 0; i < N; ++i) {
    if (!(*it)[i].is_number()) return;
    v[i] = (*it)[i].get<float>();
  }
  out = v;
}

// Null when the key is missing or not a string, so an object reference in the data is optional.
engine::GameObject* Ref(engine::GameObject& owner, const json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_string()) return nullptr;
  return engine::Prefabs::ResolveReference(owner, it->get<std::string>());
}

// Resolves the sign's faces once every component of the template exists.
class HoleNumberLink : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> faces;
  // Faces the sign already has are kept. Otherwise they are added in the order of the data,
  // passing over objects without a HoleNumberFace, and the helper then removes itself because its
  // work is done.
  void Awake() override {
    if (auto* sign = GetComponent<HoleNumber>(); sign && sign->textHoleNumbers.empty())
      for (auto& f : faces)
        if (engine::GameObject* g = f.Get())
          if (auto* face = g->GetComponent<HoleNumberFace>()) sign->textHoleNumbers.emplace_back(face);
    Destroy(this);
  }
};

}  // namespace

void RegisterCourseComponents() {
  engine::ComponentRegistry::Register("CourseBuilder", [](engine::GameObject& g, const json& f) {
    auto* b = g.AddComponent<CourseBuilder>();
    // Only a starting value: CourseBuilder::Start overwrites it when toBuild is set.
    Get(f, "holeNumber", b->holeNumber);
    Get(f, "isEditMode", b->isEditMode);
    Get(f, "pathCoursePrefab", b->pathCoursePrefab);
    Get(f, "nameOfCourseCamera", b->nameOfCourseCamera);
    return b;
  });
  engine::ComponentRegistry::Register("HoleInfo", [](engine::GameObject& g, const json& f) {
    auto* h = g.AddComponent<HoleInfo>();
    Get(f, "holeNumber", h->holeNumber);
    h->tfCourseCameraPivot = Ref(g, f, "tfCourseCameraPivot");
    GetVec(f, "courseCameraLocalPosition", h->courseCameraLocalPosition);
    GetVec(f, "courseCameraLocalEulerAngle", h->courseCameraLocalEulerAngle);
    h->objPole = Ref(g, f, "objPole");
    return h;
  });
  engine::ComponentRegistry::Register("HoleNumberFace", [](engine::GameObject& g, const json& f) {
    auto* t = g.AddComponent<HoleNumberFace>();
    Get(f, "text", t->text);
    GetVec(f, "color", t->color);
    Get(f, "size", t->size);
    return t;
  });
  engine::ComponentRegistry::Register("HoleNumber", [](engine::GameObject& g, const json& f) {
    auto* sign = g.AddComponent<HoleNumber>();
    // The faces' components are created after the sign's (tree order), so they are looked up
    // when the template wakes.
    if (auto it = f.find("textHoleNumbers"); it != f.end() && it->is_array()) {
      auto* link = g.AddComponent<HoleNumberLink>();
      // Entries that are not strings or do not resolve are dropped without a gap: if the first of
      // two paths fails, the second becomes face 0.
      for (const json& p : *it)
        if (p.is_string())
          if (engine::GameObject* face = engine::Prefabs::ResolveReference(g, p.get<std::string>()))
            link->faces.emplace_back(face);
    }
    return sign;
  });
}

}  // namespace kelvo
