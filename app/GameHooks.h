#pragma once
// What the program needs from the game beyond starting it: opening a level directly, and the
// phase and stroke hooks of scripts.
#include "app/ScriptRunner.h"

namespace app {

// Each frame until the hole is open: when the base scene's singletons exist, skips the title
// and opens level `level` in the "Game" scene. Returns true once that is under way.
bool OpenLevelWhenReady(int level);
ScriptHooks GameScriptHooks();

}  // namespace app
