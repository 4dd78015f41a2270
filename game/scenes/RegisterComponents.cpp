/*
 * Registers the engine's render and physics component types, then the game's course, course
 * object, play and ads types, by calling the registration function of each group in turn.
 */
#include "game/scenes/RegisterComponents.h"

#include "engine/physics/Physics.h"
#include "engine/render/RenderJson.h"
#include "game/ads/AdsComponents.h"
#include "game/physics/CourseComponents.h"
#include "game/physics/CourseObjectComponents.h"
#include "game/play/RegisterPlayComponents.h"

namespace kelvo {

void RegisterAllComponents() {
  engine::RegisterRenderComponents();
  engine::RegisterPhysicsComponents();
  RegisterCourseComponents();
  RegisterCourseObjectComponents();
  RegisterPlayComponents();
  RegisterAdsComponents();
}

}  // namespace kelvo
