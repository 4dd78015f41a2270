/*
 * Connects component names used in templates to code that adds the component and fills its fields
 * from JSON. Each factory adds the component first and then overwrites only the fields the
 * template gives, so the defaults live in the component classes.
 */
#include "game/play/RegisterPlayComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "game/play/GameCamera.h"
#include "game/play/TextLabel.h"
#include "game/play/TreasureBoxScript.h"

#include <nlohmann/json.hpp>

namespace kelvo {
namespace {

// A missing key leaves `out` as it was, so templates need to name only the fields they change.
template <class T>
void Read(const nlohmann::json& fields, const char* key, T& out) {
  auto it = fields.find(key);
  if (it == fields.end()) return;
  try {
    out = it->get<T>();
  } catch (const nlohmann::json::exception&) {
    // A field of the wrong type keeps its default.
  }
}

}  // namespace

// Has to run before a template naming one of these types is instantiated.
void RegisterPlayComponents() {
  engine::ComponentRegistry::Register("GameCamera", [](engine::GameObject& g, const nlohmann::json& f) {
    auto* c = g.AddComponent<GameCamera>();
    Read(f, "sensitivity", c->sensitivity);
    Read(f, "isCourseCamera", c->isCourseCamera);
    return c;
  });
  engine::ComponentRegistry::Register("TextLabel", [](engine::GameObject& g, const nlohmann::json& f) {
    auto* c = g.AddComponent<TextLabel>();
    Read(f, "text", c->text);
    return c;
  });
  RegisterTreasureBoxScript();
}

}  // namespace kelvo
