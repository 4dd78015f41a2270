#pragma once
// Templates (prefabs) stored as data. A template is a named object hierarchy — name, tag,
// layer, active flag, local transform, components with their field values, children — kept
// as one JSON file per template below the content folder:
//
//   <content>/<path>.json          e.g. "CoursePrefabs/FloorFlat" -> content/CoursePrefabs/FloorFlat.json
//
//   {
//     "name": "FloorFlat", "tag": "CourseObject", "layer": 9, "active": true,
//     "position": [0, 0, 0], "euler": [0, 0, 0], "scale": [1, 1, 1],
//     "components": [ { "type": "BoxCollider", "fields": { "size": [4, 0.2, 4] } } ],
//     "children": [ { "name": "Conn", "layer": 10, ... },
//                   { "prefab": "CoursePrefabs/Rail", "position": [2, 0, 0] } ]
//   }
//
// Every key is optional. A child written as {"prefab": path, ...} is an instance of another
// template; its own "name", "tag", "layer", "active" and transform keys override the
// template's. Components are created by type name through ComponentRegistry, after the whole
// object tree of the instance exists, so a field may name another object of the instance
// (see ResolveReference). Instantiation runs inside an awake batch: every field is set before
// any component's Awake. An unknown component type is skipped (logged once per type).
//
// Parsed templates are cached by file; ClearCache() forgets them (tests, tools that edit).
#include "engine/core/GameObject.h"

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct PrefabComponent {
  std::string type;
  nlohmann::json fields;  // always an object
};

struct PrefabNode {
  std::string name = "GameObject";
  std::string tag = "Untagged";
  int layer = 0;
  bool active = true;
  glm::vec3 position{0.0f};
  glm::vec3 euler{0.0f};
  glm::vec3 scale{1.0f};
  std::vector<PrefabComponent> components;
  std::vector<PrefabNode> children;

  // A nested template instance ("prefab" key); the fields below say which of the node's
  // values override the nested template's root.
  std::string prefab;
  bool hasName = false, hasTag = false, hasLayer = false, hasActive = false;
  bool hasPosition = false, hasEuler = false, hasScale = false;
};

struct Prefab {
  std::string path;  // "CoursePrefabs/FloorFlat"
  PrefabNode root;
};

class Prefabs {
 public:
  // True when `path` is a safe template path: segments of letters, digits, '_', '-', '.' and
  // ' ' separated by '/', none empty, "." or "..", at most 200 characters. Template names can
  // come from outside (course lines sent by the server), so nothing else reaches the file
  // system.
  static bool IsValidPath(std::string_view path);

  // The parsed template, from the cache or its file; nullptr (and `error` filled) when the
  // path is invalid, the file is missing or it does not parse.
  static std::shared_ptr<const Prefab> Load(std::string_view path, std::string* error = nullptr);
  // True when the template can be loaded.
  static bool Exists(std::string_view path);

  // Builds an instance of the template under `parent` (a root of the scene being built, or
  // of the active scene, when null). Returns the instance root, or nullptr when the template
  // cannot be loaded (nothing is created then).
  static GameObject* Instantiate(std::string_view path, Transform* parent = nullptr);
  static GameObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr);

  // Parses a template from its JSON form. Fails on a value of the wrong kind, so a broken
  // template is found when it is loaded rather than half-built.
  static std::shared_ptr<const Prefab> Parse(const nlohmann::json& json, std::string path,
                                             std::string* error = nullptr);
  static std::shared_ptr<const Prefab> ParseText(std::string_view text, std::string path,
                                                 std::string* error = nullptr);

  // Puts a template into the cache under `path` without a file (tests and tools).
  static void Register(std::string path, std::shared_ptr<const Prefab> prefab);
  // Forgets every parsed template and every remembered miss.
  static void ClearCache();

  // For component factories: the object a reference field names. A path starting with "/"
  // is taken from the root of the instance being built ("/" alone is that root); any other
  // path is below `owner` ("Door", "Sign/FaceA"); "" or "." is `owner` itself. Outside an
  // instantiation a "/" path starts at owner's root. nullptr when nothing matches.
  static GameObject* ResolveReference(GameObject& owner, std::string_view path);
  // The root of the instance being built (nullptr outside Instantiate).
  static GameObject* CurrentInstanceRoot();
};

}  // namespace engine
