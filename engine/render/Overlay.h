#pragma once
// Two-dimensional drawing on top of the cameras' views, in screen pixels (origin bottom-left):
// the UI builds a list of textured, coloured triangles with clip rectangles each frame and the
// renderer draws it after the 3D views. Sources register themselves; the null renderer still
// asks them to build (so layout runs the same) but draws nothing.
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace engine {

struct OverlayVertex {
  glm::vec2 position;
  glm::vec2 uv;
  uint32_t color;  // RGBA8, red in the lowest byte
};

struct OverlayCommand {
  const Texture* texture = nullptr;  // nullptr: white
  bool clip = false;
  ScreenRect clipRect;
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
};

struct OverlayDrawList {
  std::vector<OverlayVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<OverlayCommand> commands;

  void Clear() {
    vertices.clear();
    indices.clear();
    commands.clear();
  }
  // Starts a command when the texture or clip changes.
  void SetState(const Texture* texture, bool clip, const ScreenRect& clipRect);
  // Corners in order bottom-left, top-left, top-right, bottom-right.
  void AddQuad(const glm::vec2 p[4], const glm::vec2 uv[4], uint32_t color);
};

uint32_t PackColor(const glm::vec4& c);

class OverlaySource {
 public:
  virtual ~OverlaySource() = default;
  virtual void BuildOverlay(OverlayDrawList& list) = 0;
};

void AddOverlaySource(OverlaySource* source);
void RemoveOverlaySource(OverlaySource* source);
const std::vector<OverlaySource*>& OverlaySources();

}  // namespace engine
