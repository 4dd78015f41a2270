#pragma once
// The world scenes "World0" ... "World9" and their energy-saving variants "WorldE0" ...
// "WorldE9", built from the scenery files content/worlds/World<i>.json.
//
// A world file holds {"world": i, "title": ..., "roots": [node, ...]}: template nodes (the
// format of content/CoursePrefabs/README.md) that become the scene's root objects. A node
// marked "costly": true is expensive scenery: in the full scene it gets an OnOffByFrameRate
// switch, in the energy-saving scene it is left out. Every world scene also gets the root
// "WorldMusic" with the audio source the sound manager plays the world's track on.
#include <nlohmann/json.hpp>

#include <string>

namespace engine {
class Scene;
}

namespace kelvo {

inline constexpr int kWorldCount = 10;
inline constexpr const char* kWorldMusicObjectName = "WorldMusic";

// Registers the twenty world scenes. Safe to call more than once.
void RegisterWorldScenes();

// Builds world `index` into the scene being built (`eco`: the energy-saving variant).
// Returns false, with a message, when the world's file is missing or broken; the scene then
// holds only the music source.
bool BuildWorldScene(int index, bool eco, std::string* error = nullptr);

// How many parsed world files are kept for the next builds (at least one, the default): a
// process that plays holes of many worlds in turn keeps them all instead of parsing each again.
void SetKeptWorldScenes(size_t count);

// Path of world `index`'s file below the content folder ("worlds/World3.json").
std::string WorldFileRelativePath(int index);

}  // namespace kelvo
