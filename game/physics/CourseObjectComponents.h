#pragma once
// Registers the JSON factories of the ball, the zones, the obstacles, the force zones and the
// frame-rate watch with engine::ComponentRegistry, and connects the obstacles that take
// sub-data from course lines ("RotoSegment", "AutoDoor") to the course builder. Fields are
// named as the class fields (content/CoursePrefabs/README-components.md).
namespace kelvo {

void RegisterCourseObjectComponents();

}  // namespace kelvo
