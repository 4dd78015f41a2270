#pragma once
// A small scene that shows the renderer and the UI working: a green, a few course-like
// pieces, a ball seen through a wall, sky, fog and a caption. Shown until the game's own
// scenes are started by the app.
namespace app {
void RegisterDemoScene();
inline constexpr const char* kDemoSceneName = "Demo";
}  // namespace app
