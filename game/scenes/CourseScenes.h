#pragma once
// The course scenes "C1" ... "C5", built from content/coursescenes/C<c>/: course.json (name
// key, difficulty, the world whose scenery surrounds it) and hole1.json ... hole9.json (each
// hole in the JSON course form, as the level generator writes it).
//
// A course scene holds: the scenery under a root named "World" (costly pieces switch by frame
// rate) with the environment and light as roots of their own, the music source "CourseMusic",
// one course camera (the "CourseCameraPivot" template, tagged "CourseCamera"), and the roots
// "Hole1" ... "Hole9", each with its HoleInfo: the start mat "StartGrass" with the tee, the
// camera pivot the course camera goes to for that hole, the cup with its flag pole and
// hole-number sign, and the hole's course objects. Holes are laid out side by side.
#include <glm/glm.hpp>

#include <string>

namespace kelvo {

inline constexpr int kCourseSceneCount = 5;
inline constexpr int kHolesPerCourseScene = 9;
inline constexpr float kCourseHoleSpacing = 80.0f;

// Where hole `hole` (1-based) of a course scene stands: three rows of three, kCourseHoleSpacing
// apart. A hole's own coordinates (its file's) are relative to this point.
inline glm::vec3 CourseHoleOffset(int hole) {
  return {static_cast<float>((hole - 1) % 3) * kCourseHoleSpacing, 0.0f,
          static_cast<float>((hole - 1) / 3) * kCourseHoleSpacing};
}

// Registers "C1" ... "C5". Safe to call more than once.
void RegisterCourseScenes();

// Builds course `course` (1..5) into the scene being built; false with a message when a file
// is missing or broken (what was built so far stays).
bool BuildCourseScene(int course, std::string* error = nullptr);

}  // namespace kelvo
