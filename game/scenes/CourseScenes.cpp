/*
 * Builds a course scene from JSON files: the scenery of the course's world, a looping music
 * source, then the holes one after another. A hole file is turned into records, and a record
 * becomes a camera pivot, a start mat or a template instance under that hole's root. One camera
 * pointer goes by reference through the hole builds, so the first hole able to create the course
 * camera does so and later ones leave it alone. Scenery problems are only logged, while a failing
 * hole stops the build.
 */
#include "game/scenes/CourseScenes.h"

#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Scene.h"
#include "engine/platform/Folders.h"
#include "game/physics/CourseBuilder.h"
#include "game/physics/CourseJson.h"
#include "game/physics/CourseRecord.h"
#include "game/physics/HoleInfo.h"
#include "game/scenes/WorldScenes.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace kelvo {

namespace {

// A missing file gives a null value and broken text a discarded one, so callers have to rule out
// both. The message is written only on failure; after a good read `error` keeps what it held.
nlohmann::json ReadJson(const std::filesystem::path& file, std::string* error) {
  std::ifstream in(file);
  if (!in) {
    *error = "missing " + file.string();
    return nullptr;
  }
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions off, broken text comes back as a discarded value instead of throwing; the last
  // argument lets the files contain comments.
  nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false, true);
  if (j.is_discarded()) *error = "not JSON: " + file.string();
  return j;
}

engine::GameObject* InstantiateNode(const nlohmann::json& node, const std::string& path, engine::Transform* parent) {
  std::string err;
  auto prefab = engine::Prefabs::Parse(node, path, &err);
  if (!prefab) {
    KLOG_WARN("course", "{}: {}", path, err);
    return nullptr;
  }
  return engine::Prefabs::Instantiate(*prefab, parent);
}

// The scenery of world `index` under one root "World"; the environment and the light stay
// roots of their own, so that an energy-saving run, which switches "World" off, keeps them.
void BuildScenery(int index) {
  std::string err;
  nlohmann::json doc = ReadJson(engine::Folders::Get().content / WorldFileRelativePath(index), &err);
  // On a non-const object, operator[] adds a missing "roots" as null, which then fails the array
  // test. Returning here means no "World" object is created, and the course goes on without
  // scenery.
  if (!doc.is_object() || !doc["roots"].is_array()) {
    KLOG_WARN("course", "no scenery for world {}: {}", index, err);
    return;
  }
  engine::GameObject* world = engine::GameObject::Create("World");
  for (size_t i = 0; i < doc["roots"].size(); ++i) {
    nlohmann::json node = doc["roots"][i];
    const bool costly = node.value("costly", false);
    // "costly" is a mark for this loop only: it is taken off the copied node before parsing and
    // turned into an extra component, in a components array that push_back creates if the node has
    // none.
    node.erase("costly");
    if (costly) node["components"].push_back({{"type", "OnOffByFrameRate"}, {"fields", nlohmann::json::object()}});
    const std::string name = node.value("name", "");
    const bool keepAtRoot = name == "Environment" || name == "Directional Light";
    InstantiateNode(node, WorldFileRelativePath(index), keepAtRoot ? nullptr : world->transform());
  }
}

void SetPose(engine::Transform* t, const CoursePose& p) {
  t->SetLocalPosition(p.position);
  t->SetLocalEulerAngles(p.angles);
  t->SetLocalScale(p.scale);
}

// One hole: its root with HoleInfo and the hole's objects below it.
bool BuildHole(int course, int hole, glm::vec3 offset, engine::GameObject*& courseCamera, std::string* error) {
  const auto file = engine::Folders::Get().content / "coursescenes" / ("C" + std::to_string(course)) /
                    ("hole" + std::to_string(hole) + ".json");
  nlohmann::json doc = ReadJson(file, error);
  if (doc.is_null() || doc.is_discarded()) return false;
  const CourseJsonRead read = CourseRecordsFromJson(doc);
  if (!read.ok) {
    *error = file.string() + ": " + read.error;
    return false;
  }
  engine::GameObject* root = engine::GameObject::Create("Hole" + std::to_string(hole));
  // The offset must be set before the records are read, because the camera code below takes the
  // pivot's world position, which includes it.
  root->transform()->SetLocalPosition(offset);
  HoleInfo* info = root->AddComponent<HoleInfo>();
  info->holeNumber = hole;
  for (const CourseRecord& r : read.records) {
    const std::string name = r.TemplateName();
    if (name == kCourseCameraPivotName) {
      // Where the course camera goes for this hole; the camera itself is the scene's one.
      engine::GameObject* pivot = engine::GameObject::Create("CameraPivot", root->transform());
      SetPose(pivot->transform(), r.pose);
      info->tfCourseCameraPivot = pivot;
      const CoursePose cam = r.camera.value_or(CoursePose{{0, 9, -11}, {38, 0, 0}, {1, 1, 1}});
      info->courseCameraLocalPosition = cam.position;
      info->courseCameraLocalEulerAngle = cam.angles;
      // Still null if an earlier hole had no pivot record or the template could not be made, so
      // the next hole with a pivot tries again.
      if (!courseCamera) {
        courseCamera = engine::Prefabs::Instantiate("CoursePrefabs/CourseCameraPivot", nullptr);
        if (courseCamera) {
          // The pivot is copied in world space because the camera is a root object and not a child
          // of the hole; the camera object inside it then gets the local pose.
          courseCamera->transform()->SetPosition(pivot->transform()->position());
          courseCamera->transform()->SetRotation(pivot->transform()->rotation());
          if (engine::GameObject* c = CourseBuilder::FindCameraObject(*courseCamera)) {
            c->transform()->SetLocalPosition(cam.position);
            c->transform()->SetLocalEulerAngles(cam.angles);
          }
        }
      }
      continue;
    }
    if (name == "Tee") {
      // The start mat with its tee as the ball point.
      nlohmann::json mat = {
          {"name", "StartGrass"},
          {"components", {{{"type", "StartGrass"}, {"fields", {{"objBallPoint", "Tee"}}}}}},
          {"children",
           {{{"name", "Mat"},
             {"position", {0, 0.005, 0}},
             {"scale", {1.4, 0.01, 1.4}},
             {"components",
              {{{"type", "MeshRenderer"}, {"fields", {{"primitive", "cube"}, {"color", {0.16, 0.45, 0.2, 1}}}}}}}},
            {{"prefab", "CoursePrefabs/Tee"}, {"name", "Tee"}}}}};
      // A mat that cannot be made is only logged and the hole continues, whereas a missing
      // template further down fails the hole.
      if (engine::GameObject* g = InstantiateNode(mat, "StartGrass", root->transform())) SetPose(g->transform(), r.pose);
      continue;
    }
    engine::GameObject* g = engine::Prefabs::Instantiate(std::string(kCoursePrefabPath) + name, root->transform());
    if (!g) {
      *error = file.string() + ": no template " + name;
      return false;
    }
    SetPose(g->transform(), r.pose);
    // Sub-data is applied in two lookups, template name to kind and the kind's component to a
    // setter; if either finds nothing, the data is skipped silently.
    if (r.hasSubData)
      if (const CourseSubDataKind* kind = FindCourseSubDataKind(name))
        if (const CourseSubDataTarget* target = CourseBuilder::FindSubDataTarget(kind->component))
          target->set(*g, r.subData);
    // The first object with a "Pole" supplies it; later ones do not replace it.
    if (!info->objPole)
      if (engine::Transform* pole = g->transform()->Find("Pole")) info->objPole = pole->gameObject();
  }
  return true;
}

}  // namespace

bool BuildCourseScene(int course, std::string* error) {
  std::string err;
  const auto dir = engine::Folders::Get().content / "coursescenes" / ("C" + std::to_string(course));
  nlohmann::json meta = ReadJson(dir / "course.json", &err);
  const int world = meta.is_object() ? meta.value("world", 0) : 0;
  BuildScenery(world);
  engine::GameObject* music = engine::GameObject::Create("CourseMusic");
  auto* src = music->AddComponent<engine::AudioSource>();
  src->loop = true;
  engine::GameObject* courseCamera = nullptr;
  const int holes = meta.is_object() ? meta.value("holes", kHolesPerCourseScene) : kHolesPerCourseScene;
  for (int h = 1; h <= holes; ++h) {
    // Holes count from 1: hole 5 stands at x 80, z 80. A course.json asking for more than nine
    // simply adds rows, so hole 10 would stand at x 0, z 240.
    if (!BuildHole(course, h, CourseHoleOffset(h), courseCamera, &err)) {
      KLOG_WARN("course", "C{} hole {}: {}", course, h, err);
      if (error) *error = err;
      return false;
    }
  }
  // Without a readable course.json the scene is still built, with world 0 and nine holes, but the
  // message left in `err` makes the result false.
  return err.empty() || meta.is_object();
}

void RegisterCourseScenes() {
  // The number is captured by value because the builder runs after the loop variable is gone.
  for (int c = 1; c <= kCourseSceneCount; ++c)
    engine::SceneManager::Register("C" + std::to_string(c), [c](engine::Scene&) { BuildCourseScene(c); });
}

}  // namespace kelvo
