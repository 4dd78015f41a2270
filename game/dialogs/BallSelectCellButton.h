#pragma once
// BallSelectCellButton: one ball of the ball-select grid: its picture, a frame when it is the
// ball in use, a lock with the way to earn the ball when it is not owned, and a "not allowed"
// label when the tournament being played does not allow it. Only owned, allowed balls react.
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace engine {
class Image;
struct Sprite;
}  // namespace engine

namespace kelvo {

class UiButton;
class UiText;

class BallSelectCellButton : public engine::Component {
 public:
  int32_t ballNumber = 0;
  std::shared_ptr<engine::Sprite> spriteThumb;
  bool isLocked = false;
  bool isSelected = false;
  bool isRestricted = false;
  std::function<void(int32_t)> callbackOnClick;
  bool isStarted = false;

  engine::Image* imgBall = nullptr;
  UiText* textNumber = nullptr;
  engine::GameObject* objSelectFrame = nullptr;
  engine::GameObject* objLockOverlay = nullptr;
  engine::GameObject* objLockMark = nullptr;
  UiText* textNote = nullptr;
  engine::GameObject* objRestrictedLabel = nullptr;
  UiButton* button = nullptr;

  void SetValues(int32_t ballNumber, std::shared_ptr<engine::Sprite> spriteThumb, bool isLocked, bool isSelected,
                 bool isRestricted, std::function<void(int32_t)> callbackOnClick);
  void Draw();
  void Unselect();
  // A press on an owned, allowed ball marks it and calls the callback with its number.
  void OnClick();
  bool clickable() const { return !isLocked && !isRestricted; }

  void Start() override;
};

}  // namespace kelvo
