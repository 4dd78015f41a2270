#pragma once
// Component types by name, so templates and scenes stored as data can create components and
// set their fields. Each module registers its types from one explicit function (static
// initialisers in static libraries would be dropped by the linker).
#include "engine/core/Component.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;

// Adds the component to `owner` and sets its fields from `fields` (an object; may be empty).
// Unknown fields are ignored; fields of the wrong type keep their defaults.
using ComponentFactory = std::function<Component*(GameObject& owner, const nlohmann::json& fields)>;

class ComponentRegistry {
 public:
  static void Register(std::string typeName, ComponentFactory factory);
  static bool Has(std::string_view typeName);
  // nullptr (and an error in the log) for an unknown type.
  static Component* Create(std::string_view typeName, GameObject& owner, const nlohmann::json& fields);
  static std::vector<std::string> TypeNames();
};

}  // namespace engine
