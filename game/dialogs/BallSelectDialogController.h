#pragma once
// BallSelectDialogController: the ball-select dialog (scene "BallSelect"). It shows the 40 balls
// with their pictures, which of them the player owns and which one is in use; picking an owned
// ball (one the tournament allows, in tournament play) makes it the ball in use, saves the
// player data and closes. The game screen puts the new ball on the tee when the dialog closes.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "game/dialogs/DialogScroll.h"
#include "game/core/GameServices.h"
#include "game/ui/DialogBaseController.h"

namespace engine {
class RectTransform;
class ScrollRect;
struct Sprite;
}  // namespace engine

namespace kelvo {

class BallSelectCellButton;
class UiButton;
class UiText;

class BallSelectDialogController : public DialogBaseController {
 public:
  GameServices services;  // the game\'s services, given when the dialog is opened
  static constexpr int32_t NumOfBalls = 40;

  // The ball pictures by name ("ball_th_01" ...); nullptr when there is none.
  std::function<std::shared_ptr<engine::Sprite>(const std::string& name)> spriteAtlasBallThumbs;
  UiText* textCorrectionRate = nullptr;
  BallSelectCellButton* cellbtnSelected = nullptr;
  bool isShown = false;

  engine::RectTransform* contentCell = nullptr;
  engine::ScrollRect* rectScrollView = nullptr;
  std::function<BallSelectCellButton*(engine::RectTransform* content)> makeCell;
  glm::vec2 cellSize{240, 330};
  int32_t columns = 4;
  UiButton* buttonClose = nullptr;

  void DoStartDialog() override;
  void Draw() override;
  void DoDialogShown() override;
  void OnClickBallCellButton(int32_t ballNumber);
  void OnClickClose();

  const std::vector<BallSelectCellButton*>& cells() const { return cells_; }
  const DialogScroll& scroll() const { return scroll_; }

  // "ball_th_07" for ball 7.
  static std::string ThumbName(int32_t ballNumber);
  // The balls a tournament allows, from its comma-separated list ("" allows every ball: empty).
  static std::set<int32_t> ParseUsableBalls(const std::string& list);
  // The share of owned balls: "100 %" for all of them, else one decimal ("52.5 %").
  static std::string RateText(int32_t owned);

  void Update() override;

 private:
  void LayOut();
  std::vector<BallSelectCellButton*> cells_;
  DialogScroll scroll_;
};

}  // namespace kelvo
