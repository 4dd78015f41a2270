/*
 * Keeps one process-wide table from type name to factory, filled by Register and used by Create to
 * build components from data. An unknown name or a standard exception from the factory is logged
 * and gives nullptr, so callers check the result.
 */
#include "engine/core/ComponentRegistry.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"

#include <nlohmann/json.hpp>

#include <map>

namespace engine {
namespace {
// Built on first use, so registration does not depend on initialisation order. std::less<> allows
// lookup by string_view without building a string.
std::map<std::string, ComponentFactory, std::less<>>& Factories() {
  static std::map<std::string, ComponentFactory, std::less<>> f;
  return f;
}
}  // namespace

// Registering a name again replaces its factory.
void ComponentRegistry::Register(std::string typeName, ComponentFactory factory) {
  Factories()[std::move(typeName)] = std::move(factory);
}

bool ComponentRegistry::Has(std::string_view typeName) { return Factories().contains(typeName); }

Component* ComponentRegistry::Create(std::string_view typeName, GameObject& owner,
                                     const nlohmann::json& fields) {
  auto it = Factories().find(typeName);
  if (it == Factories().end()) {
    KLOG_ERROR("core", "unknown component type '{}' on '{}'", typeName, owner.name);
    return nullptr;
  }
  try {
    return it->second(owner, fields);
  } catch (const std::exception& e) {
    KLOG_ERROR("core", "component '{}' on '{}': bad fields: {}", typeName, owner.name, e.what());
    return nullptr;
  }
}

std::vector<std::string> ComponentRegistry::TypeNames() {
  std::vector<std::string> out;
  for (auto& [n, f] : Factories()) out.push_back(n);
  return out;
}

}  // namespace engine
