#pragma once
// Registers the data service's component type by name ("DataManager"), for scenes and templates
// stored as data. Start-up's types are registered by RegisterStartupComponents (core).
namespace kelvo {
void RegisterDataComponents();
}  // namespace kelvo
