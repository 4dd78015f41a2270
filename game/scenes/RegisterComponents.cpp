#include "game/scenes/RegisterComponents.h"

#include "engine/render/RenderJson.h"
#include "game/physics/CourseComponents.h"

namespace kelvo {

void RegisterAllComponents() {
  engine::RegisterRenderComponents();
  RegisterCourseComponents();
}

}  // namespace kelvo
