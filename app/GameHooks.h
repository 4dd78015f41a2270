#pragma once
// What the program needs from the game beyond starting it: opening a level directly, and the
// phase and stroke hooks of scripts.
#include "app/ScriptRunner.h"

#include <string>

namespace app {

// Each frame until the hole is open: when the base scene's singletons exist, skips the title
// and opens level `level` in the "Game" scene. Returns true once that is under way.
// `courseFile` (optional): a course in its JSON form to play as that level.
bool OpenLevelWhenReady(int level, const std::string& courseFile = "");
// The same for hole `hole` of course `course` in course mode.
bool OpenCourseHoleWhenReady(int course, int hole);
ScriptHooks GameScriptHooks();

}  // namespace app
