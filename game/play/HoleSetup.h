#pragma once
// What the hole, the game viewer and the title's background share when they set up a built
// course: the world scene chosen and loaded beside it, and the course's camera and hole-number
// sign found once the builder has made them.
#include <string>

namespace engine {
class Component;
class GameObject;
}  // namespace engine

namespace kelvo {

class CourseBuilder;
class GameCamera;
class HoleNumber;

namespace hole_setup {

// Makes the world scene `wanted` the active scene: an already loaded one is reused; otherwise
// it is loaded beside the current scenes, made active when loaded and the world loaded before
// unloaded. `loadedWorldName` is a field of `owner`: it names the world loaded before until the
// new one is in, then is emptied (left alone when `owner` is gone by then).
void ShowWorldScene(engine::Component& owner, const std::string& wanted, std::string& loadedWorldName,
                    const char* logTag);

// The course camera of `builder`'s course: the first object tagged "CourseCamera" whose enclosing
// course builder is `builder` (null: one under no builder, as a course scene's). A pivot without
// the camera component gets one, as the course overview. Null while there is none.
GameCamera* FindCourseCamera(const CourseBuilder* builder);

// The hole-number sign of `builder`'s course: the first object tagged "HoleNumber" under it goes
// to `objectOut` (when given); its sign is returned when it has both faces, else null.
HoleNumber* FindHoleNumberSign(const CourseBuilder* builder, engine::GameObject** objectOut = nullptr);

}  // namespace hole_setup
}  // namespace kelvo
