#pragma once
// LevelSelectCellButton: one level of the level-select grid. It shows the level number, and
// for an open level its best strokes and its stars; a locked level has the locked base, hides
// what only open levels show and cannot be pressed.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace engine {
class Image;
struct Sprite;
}  // namespace engine

namespace kelvo {

class UiButton;
class UiText;

class LevelSelectCellButton : public engine::Component {
 public:
  int32_t holeNumber = 0;
  int32_t stars = 0;
  int32_t strokes = 0;  // best strokes, 0 when never cleared
  bool isLocked = true;
  std::function<void(int32_t)> callbackOnClick;
  bool isStarted = false;

  UiText* textNumber = nullptr;
  UiText* textBestCaption = nullptr;
  UiText* textBestValue = nullptr;
  std::vector<engine::GameObject*> imgStars;
  engine::Image* imgBase = nullptr;
  std::array<std::shared_ptr<engine::Sprite>, 2> spriteBases;  // 0 unlocked, 1 locked
  std::array<glm::vec4, 2> colorBases{glm::vec4(1), glm::vec4(1)};
  std::vector<engine::GameObject*> hideObjectsAtLocked;
  std::vector<engine::GameObject*> showObjectsAtLocked;  // the lock mark
  UiButton* button = nullptr;

  void SetValues(int32_t holeNumber, int32_t stars, int32_t strokes, bool isLocked,
                 std::function<void(int32_t)> callbackOnClick);
  void Draw();
  // A press: nothing on a locked level, otherwise the callback with the level number.
  void OnClick();

  void Start() override;

 private:
  bool hasValues_ = false;
};

}  // namespace kelvo
