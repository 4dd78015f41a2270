#pragma once
// MissionListDialogController: the mission list (scene "MissionList"). It shows the day's
// missions (up to three), each with its ball, number, level, stroke target and ticket reward,
// cleared ones marked; picking one that is not cleared makes it the mission to play (its ball
// becomes the selected ball when it prescribes one) and closes, and the opener starts the hole.
// A refresh button asks for the catalogue again once the day of the week has changed.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/data/MissionData.h"
#include "game/core/GameServices.h"
#include "game/ui/DialogBaseController.h"

namespace engine {
class Image;
struct Sprite;
}  // namespace engine

namespace kelvo {

class UiButton;
class UiText;

class MissionListDialogController : public DialogBaseController {
 public:
  GameServices services;  // the game\'s services, given when the dialog is opened
  static constexpr int32_t NumOfCells = 3;

  // One mission's cell, as the scene builds it.
  struct Cell {
    engine::GameObject* root = nullptr;
    engine::Image* imgBall = nullptr;
    UiText* textAnyBall = nullptr;  // shown instead of the picture when any ball will do
    UiText* textNumber = nullptr;
    UiText* textLevel = nullptr;
    UiText* textStrokes = nullptr;
    UiText* textBall = nullptr;
    UiText* textReward = nullptr;
    UiButton* buttonPlay = nullptr;
    engine::GameObject* objCleared = nullptr;
    int32_t mid = 0;
  };
  std::vector<Cell> cells;
  UiText* textNotice = nullptr;  // fewer than three missions, loading or an error
  UiText* textCount = nullptr;   // "( 1/3 )"
  UiButton* buttonRefresh = nullptr;
  UiButton* buttonClose = nullptr;
  std::function<std::shared_ptr<engine::Sprite>(const std::string& name)> spriteAtlasBallThumbs;

  void DoStartDialog() override;
  void Draw() override;
  void OnClickMission(int32_t mid);
  void OnClickRefresh();
  void OnClickClose();
  void OnDestroy() override;

  // Whether the refresh button shows: the day of the week moved on since the last request.
  static bool IsRefreshShown(int32_t weekNumberForMission, int32_t todayDayOfWeek);

 private:
  // The callback for catalogue replies while the dialog is open: the opener's, then a redraw.
  std::function<void()> ReplyCallback();
  std::function<void()> openerCallback_;
};

}  // namespace kelvo
