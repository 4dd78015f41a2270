#pragma once
// Registers the component types of the data service and of start-up by name ("DataManager",
// "StartupInitializer", "InitSceneController"), for scenes and templates stored as data.
namespace kelvo {
void RegisterDataComponents();
}  // namespace kelvo
