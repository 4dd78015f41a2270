#include "game/scenes/WorldScenes.h"

#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Scene.h"
#include "engine/platform/Folders.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <vector>

namespace kelvo {

std::string WorldFileRelativePath(int index) { return "worlds/World" + std::to_string(index) + ".json"; }

namespace {

// Adds the frame-rate switch to a costly node (unless it already has one).
void AddFrameRateSwitch(nlohmann::json& node) {
  nlohmann::json& comps = node["components"];
  if (!comps.is_array()) comps = nlohmann::json::array();
  for (const auto& c : comps)
    if (c.is_object() && c.value("type", "") == "OnOffByFrameRate") return;
  comps.push_back({{"type", "OnOffByFrameRate"}, {"fields", nlohmann::json::object()}});
}

// The parsed roots of the world files built last, each with the file, the mode and the text
// they came from: a world is read from its file every time, and parsed again only when it is
// not among them or its text changed. Twenty holes in a row share a world, and a process that
// plays many holes (the solver, the content checks) builds it again for each; parsing it costs
// more than instantiating it. The game keeps one world only, so it holds no more than that
// one; a process that plays holes of many worlds may keep them all (SetKeptWorldScenes).
struct ParsedWorld {
  std::string file;
  bool eco = false;
  std::string text;
  std::vector<std::shared_ptr<const engine::Prefab>> roots;  // the roots built in this mode
};
std::mutex gParsedMutex;
std::vector<std::shared_ptr<const ParsedWorld>> gParsed;  // the last built first
size_t gKept = 1;

void AddMusicSource() {
  engine::GameObject* music = engine::GameObject::Create(kWorldMusicObjectName);
  auto* src = music->AddComponent<engine::AudioSource>();
  src->loop = true;
  src->playOnAwake = false;
}

}  // namespace

bool BuildWorldScene(int index, bool eco, std::string* error) {
  auto fail = [&](std::string msg) {
    KLOG_WARN("world", "World{} : {}", index, msg);
    if (error) *error = msg;
    AddMusicSource();
    return false;
  };
  const auto file = engine::Folders::Get().content / WorldFileRelativePath(index);
  std::ifstream in(file);
  if (!in) return fail("missing " + file.string());
  std::stringstream read;
  read << in.rdbuf();
  std::string text = read.str();
  std::shared_ptr<const ParsedWorld> parsed;
  {
    std::lock_guard lock(gParsedMutex);
    for (auto it = gParsed.begin(); it != gParsed.end(); ++it) {
      const ParsedWorld& w = **it;
      if (w.file != file.string() || w.eco != eco) continue;
      if (w.text == text) {
        parsed = *it;
        std::rotate(gParsed.begin(), it, it + 1);
      } else {
        gParsed.erase(it);  // the file changed: parsed again below
      }
      break;
    }
  }
  if (!parsed) {
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false, true);
    if (!doc.is_object() || !doc.contains("roots") || !doc["roots"].is_array())
      return fail("not a world file (no \"roots\" list): " + file.string());
    auto world = std::make_shared<ParsedWorld>();
    nlohmann::json& roots = doc["roots"];
    for (size_t i = 0; i < roots.size(); ++i) {
      nlohmann::json node = std::move(roots[i]);
      if (!node.is_object()) return fail("root " + std::to_string(i) + " is not an object");
      const bool costly = node.value("costly", false);
      node.erase("costly");
      if (costly && eco) continue;
      if (costly) AddFrameRateSwitch(node);
      std::string perr;
      auto prefab = engine::Prefabs::Parse(node, WorldFileRelativePath(index) + "#" + std::to_string(i), &perr);
      if (!prefab) return fail("root " + std::to_string(i) + ": " + perr);
      world->roots.push_back(std::move(prefab));
    }
    world->file = file.string();
    world->eco = eco;
    world->text = std::move(text);
    parsed = world;
    std::lock_guard lock(gParsedMutex);
    gParsed.insert(gParsed.begin(), parsed);
    if (gParsed.size() > gKept) gParsed.resize(gKept);
  }

  int made = 0;
  for (const auto& prefab : parsed->roots)
    if (engine::Prefabs::Instantiate(*prefab, nullptr)) ++made;
  AddMusicSource();
  KLOG_DEBUG("world", "World{}{}: {} roots", eco ? "E" : "", index, made);
  return true;
}

void SetKeptWorldScenes(size_t count) {
  std::lock_guard lock(gParsedMutex);
  gKept = std::max<size_t>(count, 1);
  if (gParsed.size() > gKept) gParsed.resize(gKept);
}

void RegisterWorldScenes() {
  for (int i = 0; i < kWorldCount; ++i) {
    engine::SceneManager::Register("World" + std::to_string(i),
                                   [i](engine::Scene&) { BuildWorldScene(i, false); });
    engine::SceneManager::Register("WorldE" + std::to_string(i),
                                   [i](engine::Scene&) { BuildWorldScene(i, true); });
  }
}

}  // namespace kelvo
