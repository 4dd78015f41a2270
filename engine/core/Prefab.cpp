/*
 * Turns JSON text into trees of PrefabNode values and such trees into live game objects. Load
 * checks the path, looks in a shared cache and otherwise reads and parses the file; parsing is
 * strict and creates no objects. Instantiate works in two passes inside one awake batch: Build
 * walks the nodes recursively, creates the objects and notes in a BuildContext which of them need
 * components or must be inactive, and then the noted work is carried out. A stack of instance
 * roots, filled during that second pass, tells ResolveReference what a leading '/' refers to.
 */
#include "engine/core/Prefab.h"

#include "engine/base/Log.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/platform/Folders.h"

#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

namespace engine {
namespace {

using nlohmann::json;

// Templates are read by the main thread; the lock only keeps tools that load from worker
// threads honest.
struct Cache {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<const Prefab>, std::less<>> byPath;
  // Paths whose file could not be opened or parsed, so that repeated requests do not go back to
  // the disk. An entry stays until Register supplies that path or ClearCache runs.
  std::set<std::string, std::less<>> misses;
};

Cache& TheCache() {
  static Cache c;
  return c;
}

// Counts templates inside templates, not levels of children. Templates refer to each other by
// path, so one can contain itself, and this limit ends that recursion: at nesting 0 to 7 a further
// template is opened, at 8 it is refused.
constexpr int kMaxNesting = 8;
constexpr size_t kMaxPathLength = 200;

// A stack rather than a single pointer, so that a component whose creation instantiates another
// template puts that root on top and the outer root is current again after the pop.
std::vector<GameObject*>& InstanceRoots() {
  static std::vector<GameObject*> roots;
  return roots;
}

// A missing key counts as success and leaves both out and present untouched, so the node keeps its
// default. out is written only after all three entries have passed the check.
bool ReadVec3(const json& j, const char* key, glm::vec3& out, bool& present, std::string& err) {
  auto it = j.find(key);
  if (it == j.end()) return true;
  if (!it->is_array() || it->size() != 3 || !(*it)[0].is_number() || !(*it)[1].is_number() ||
      !(*it)[2].is_number()) {
    err = std::string("'") + key + "' must be an array of three numbers";
    return false;
  }
  out = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
  present = true;
  return true;
}

bool ParseNode(const json& j, PrefabNode& node, const std::string& where, int depth,
               std::string& err) {
  // The root has depth 0, so 65 levels pass. The limit also bounds the recursion in Build, which
  // descends the same tree of children.
  if (depth > 64) {
    err = where + ": hierarchy too deep";
    return false;
  }
  if (!j.is_object()) {
    err = where + ": a node must be an object";
    return false;
  }
  auto str = [&](const char* key, std::string& out, bool& present) {
    auto it = j.find(key);
    if (it == j.end()) return true;
    if (!it->is_string()) {
      err = where + ": '" + key + "' must be a string";
      return false;
    }
    out = it->get<std::string>();
    present = true;
    return true;
  };
  bool dummy = false;
  if (!str("name", node.name, node.hasName) || !str("tag", node.tag, node.hasTag) ||
      !str("prefab", node.prefab, dummy))
    return false;
  if (auto it = j.find("layer"); it != j.end()) {
    if (!it->is_number_integer() || it->get<int>() < 0 || it->get<int>() > 31) {
      err = where + ": 'layer' must be an integer 0..31";
      return false;
    }
    node.layer = it->get<int>();
    node.hasLayer = true;
  }
  if (auto it = j.find("active"); it != j.end()) {
    if (!it->is_boolean()) {
      err = where + ": 'active' must be true or false";
      return false;
    }
    node.active = it->get<bool>();
    node.hasActive = true;
  }
  std::string verr;
  if (!ReadVec3(j, "position", node.position, node.hasPosition, verr) ||
      !ReadVec3(j, "euler", node.euler, node.hasEuler, verr) ||
      !ReadVec3(j, "scale", node.scale, node.hasScale, verr)) {
    err = where + ": " + verr;
    return false;
  }
  // Only the form of the path is checked here. Whether the template exists shows when Build
  // reaches the node, so two templates that mention each other can still be parsed.
  if (!node.prefab.empty() && !Prefabs::IsValidPath(node.prefab)) {
    err = where + ": bad template path '" + node.prefab + "'";
    return false;
  }
  if (auto it = j.find("components"); it != j.end()) {
    if (!it->is_array()) {
      err = where + ": 'components' must be an array";
      return false;
    }
    for (const json& c : *it) {
      if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
        err = where + ": every component needs a string 'type'";
        return false;
      }
      PrefabComponent pc;
      pc.type = c["type"].get<std::string>();
      if (auto f = c.find("fields"); f != c.end()) {
        if (!f->is_object()) {
          err = where + ": fields of '" + pc.type + "' must be an object";
          return false;
        }
        pc.fields = *f;
      } else {
        pc.fields = json::object();
      }
      node.components.push_back(std::move(pc));
    }
  }
  if (auto it = j.find("children"); it != j.end()) {
    if (!it->is_array()) {
      err = where + ": 'children' must be an array";
      return false;
    }
    for (const json& c : *it) {
      PrefabNode child;
      std::string childWhere = where + "/" + (c.is_object() && c.contains("name") && c["name"].is_string()
                                                  ? c["name"].get<std::string>()
                                                  : std::string("?"));
      if (!ParseNode(c, child, childWhere, depth + 1, err)) return false;
      node.children.push_back(std::move(child));
    }
  }
  return true;
}

struct PendingComponents {
  GameObject* object;
  // Points into the parsed template, which must stay alive until the components have been created.
  const PrefabNode* node;
  GameObject* templateRoot;  // what "/" in a reference field means for these components
};

struct BuildContext {
  std::vector<PendingComponents> pending;
  std::vector<GameObject*> inactive;
};

GameObject* Build(const PrefabNode& node, Transform* parent, int nesting, BuildContext& ctx,
                  GameObject* templateRoot);

// Creates the object of a nested template instance and applies the node's overrides.
GameObject* BuildNested(const PrefabNode& node, Transform* parent, int nesting, BuildContext& ctx,
                        GameObject* templateRoot) {
  if (nesting >= kMaxNesting) {
    KLOG_ERROR("core", "template '{}' nests too deeply", node.prefab);
    return nullptr;
  }
  std::string error;
  auto nested = Prefabs::Load(node.prefab, &error);
  if (!nested) {
    KLOG_ERROR("core", "nested template: {}", error);
    return nullptr;
  }
  // The null root makes '/' in the nested template's own components mean the nested root, while
  // components added by this node use the outer templateRoot. The nested ones are also queued
  // first, so they are created first.
  GameObject* g = Build(nested->root, parent, nesting + 1, ctx, nullptr);
  if (!g) return nullptr;
  if (!templateRoot) templateRoot = g;
  if (node.hasName) g->name = node.name;
  if (node.hasTag) g->tag = node.tag;
  if (node.hasLayer) g->layer = node.layer;
  if (node.hasPosition) g->transform()->SetLocalPosition(node.position);
  if (node.hasEuler) g->transform()->SetLocalEulerAngles(node.euler);
  if (node.hasScale) g->transform()->SetLocalScale(node.scale);
  if (node.hasActive) {
    // The nested template may already have listed its root as inactive. Removing that entry first
    // lets the node's value win: active true over a template root with active false leaves the
    // object active.
    std::erase(ctx.inactive, g);
    if (!node.active) ctx.inactive.push_back(g);
  }
  // The node's own components and children are added to the nested instance.
  if (!node.components.empty()) ctx.pending.push_back({g, &node, templateRoot});
  // These children belong to the outer template, so nesting is not raised for them. A child that
  // cannot be built is left out and its siblings are still built.
  for (const PrefabNode& c : node.children) Build(c, g->transform(), nesting, ctx, templateRoot);
  return g;
}

// A node's components are queued before those of its children, so within a template they are
// created parent first. Returns null when the node names a nested template that cannot be built.
GameObject* Build(const PrefabNode& node, Transform* parent, int nesting, BuildContext& ctx,
                  GameObject* templateRoot) {
  if (!node.prefab.empty()) return BuildNested(node, parent, nesting, ctx, templateRoot);
  GameObject* g = GameObject::Create(node.name, parent);
  if (!templateRoot) templateRoot = g;
  g->tag = node.tag;
  g->layer = node.layer;
  Transform* t = g->transform();
  t->SetLocalPosition(node.position);
  t->SetLocalEulerAngles(node.euler);
  t->SetLocalScale(node.scale);
  if (!node.active) ctx.inactive.push_back(g);
  if (!node.components.empty()) ctx.pending.push_back({g, &node, templateRoot});
  for (const PrefabNode& c : node.children) Build(c, t, nesting, ctx, templateRoot);
  return g;
}

void WarnUnknownType(const std::string& type) {
  static std::set<std::string, std::less<>> warned;
  if (warned.insert(type).second)
    KLOG_WARN("core", "template component type '{}' is not registered; skipped", type);
}

std::shared_ptr<const Prefab> LoadFile(const std::filesystem::path& file, std::string path,
                                       std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = "template '" + path + "' not found (" + file.string() + ")";
    return nullptr;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  return Prefabs::ParseText(ss.str(), std::move(path), error);
}

}  // namespace

bool Prefabs::IsValidPath(std::string_view path) {
  if (path.empty() || path.size() > kMaxPathLength) return false;
  size_t start = 0;
  // With <= the pass after a final slash still runs: for "Rail/" start reaches 5, the length, and
  // the empty segment is refused. A leading or doubled slash fails in the same way.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view seg = path.substr(start, end - start);
    if (seg.empty() || seg == "." || seg == "..") return false;
    for (char ch : seg) {
      const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                      ch == '_' || ch == '-' || ch == '.' || ch == ' ';
      if (!ok) return false;
    }
    start = end + 1;
  }
  return true;
}

std::shared_ptr<const Prefab> Prefabs::Load(std::string_view path, std::string* error) {
  if (!IsValidPath(path)) {
    if (error) *error = "invalid template path '" + std::string(path) + "'";
    return nullptr;
  }
  Cache& c = TheCache();
  {
    std::lock_guard lock(c.mutex);
    if (auto it = c.byPath.find(path); it != c.byPath.end()) return it->second;
    if (c.misses.contains(path)) {
      if (error) *error = "template '" + std::string(path) + "' not found";
      return nullptr;
    }
  }
  // The lock is not held while the file is read, so other lookups need not wait for the disk. Two
  // threads may then parse the same file, and emplace keeps the entry that came first. The
  // detailed reason is reported by the call that reads the file; later calls meet the remembered
  // miss.
  const std::filesystem::path file = Folders::Get().content / (std::string(path) + ".json");
  std::string err;
  auto p = LoadFile(file, std::string(path), &err);
  std::lock_guard lock(c.mutex);
  if (!p) {
    KLOG_ERROR("core", "{}", err);
    c.misses.emplace(path);
    if (error) *error = err;
    return nullptr;
  }
  c.byPath.emplace(std::string(path), p);
  return p;
}

bool Prefabs::Exists(std::string_view path) { return Load(path) != nullptr; }

std::shared_ptr<const Prefab> Prefabs::Parse(const json& j, std::string path, std::string* error) {
  auto p = std::make_shared<Prefab>();
  p->path = std::move(path);
  std::string err;
  if (!ParseNode(j, p->root, p->path, 0, err)) {
    if (error) *error = "template " + err;
    return nullptr;
  }
  return p;
}

std::shared_ptr<const Prefab> Prefabs::ParseText(std::string_view text, std::string path,
                                                 std::string* error) {
  json j = json::parse(text, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
  if (j.is_discarded()) {
    if (error) *error = "template '" + path + "': not valid JSON";
    return nullptr;
  }
  return Parse(j, std::move(path), error);
}

// Replaces an entry already cached under that path. Load validates a path before it searches, so a
// template registered under an invalid one is not found there.
void Prefabs::Register(std::string path, std::shared_ptr<const Prefab> prefab) {
  Cache& c = TheCache();
  std::lock_guard lock(c.mutex);
  c.misses.erase(path);
  c.byPath[std::move(path)] = std::move(prefab);
}

void Prefabs::ClearCache() {
  Cache& c = TheCache();
  std::lock_guard lock(c.mutex);
  c.byPath.clear();
  c.misses.clear();
}

GameObject* Prefabs::Instantiate(std::string_view path, Transform* parent) {
  // p keeps the template alive for the whole call, because the build context stores raw pointers
  // to its nodes.
  auto p = Load(path);
  if (!p) return nullptr;
  return Instantiate(*p, parent);
}

GameObject* Prefabs::Instantiate(const Prefab& prefab, Transform* parent) {
  World& world = Engine::Current().world();
  world.BeginAwakeBatch();
  BuildContext ctx;
  GameObject* root = Build(prefab.root, parent, 0, ctx, nullptr);
  if (root) {
    // Objects are switched off before they receive components, so each component is created on an
    // object whose own active flag is already settled.
    for (GameObject* g : ctx.inactive) g->SetActive(false);
    for (const PendingComponents& pc : ctx.pending) {
      InstanceRoots().push_back(pc.templateRoot);
      for (const PrefabComponent& comp : pc.node->components) {
        if (!ComponentRegistry::Has(comp.type)) {
          WarnUnknownType(comp.type);
          continue;
        }
        ComponentRegistry::Create(comp.type, *pc.object, comp.fields);
      }
      InstanceRoots().pop_back();
    }
  }
  // Also reached with a null root, so the batch opened above is closed after a failed build too.
  world.EndAwakeBatch();
  return root;
}

GameObject* Prefabs::CurrentInstanceRoot() {
  return InstanceRoots().empty() ? nullptr : InstanceRoots().back();
}

// For "/Sign/FaceA" the slash is cut off and "Sign/FaceA" is searched from the instance root;
// without the slash the same search starts at owner.
GameObject* Prefabs::ResolveReference(GameObject& owner, std::string_view path) {
  if (path.empty() || path == ".") return &owner;
  Transform* base = owner.transform();
  if (path.front() == '/') {
    GameObject* root = CurrentInstanceRoot();
    base = root ? root->transform() : owner.transform()->root();
    path.remove_prefix(1);
    if (path.empty()) return base->gameObject();
  }
  Transform* t = base->Find(path);
  return t ? t->gameObject() : nullptr;
}

}  // namespace engine
