#pragma once
// TMSelectDialogController: the past-tournament screen (scene "PastTMSelect", over the title
// or the game screen). It lists the finished tournaments the server offers, 100 to a page,
// each with the player's own best; choosing one fetches its hole and starts it in
// past-tournament play (a fixed limit of 15 strokes, only the local best kept).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/time/Task.h"
#include "game/dialogs/DialogScroll.h"
#include "game/core/GameServices.h"
#include "game/ui/DialogBaseController.h"

namespace engine {
class RectTransform;
class ScrollRect;
}  // namespace engine

namespace kelvo {

class UiButton;
class UiText;
struct WebRequestData;

// One past tournament of the list: its number and the player's best, reporting its key.
class PastTMSelectCellButton : public engine::Component {
 public:
  int32_t keyNumber = 0;
  int32_t number = 0;
  UiText* textNumber = nullptr;
  UiText* textBest = nullptr;
  UiButton* button = nullptr;
  std::function<void(int32_t key)> callbackOnClick;

  void SetValues(int32_t number, int32_t key, int32_t bestStrokes, std::function<void(int32_t)> click);
};

class TMSelectDialogController : public DialogBaseController {
 public:
  GameServices services;  // the game\'s services, given when the dialog is opened
  static constexpr int32_t NumOfLevelsInPage = 100;
  static constexpr float kHoleWaitSeconds = 5.0f;

  int32_t maxPage = 1;
  bool isShown = false;

  engine::RectTransform* contentCell = nullptr;
  engine::ScrollRect* rectScrollView = nullptr;
  std::function<PastTMSelectCellButton*(engine::RectTransform* content)> makeCell;
  glm::vec2 cellSize{184, 208};
  int32_t columns = 5;
  UiText* textRange = nullptr;
  UiText* textPrevPageRange = nullptr;
  UiText* textNextPageRange = nullptr;
  engine::GameObject* objPrevButton = nullptr;
  engine::GameObject* objNextButton = nullptr;
  UiButton* buttonPrev = nullptr;
  UiButton* buttonNext = nullptr;
  UiButton* buttonClose = nullptr;
  engine::GameObject* objConnectingCover = nullptr;
  UiText* textConnecting = nullptr;
  UiText* textError = nullptr;

  void DoStartDialog() override;
  void Draw() override;
  void DoDialogShown() override;
  void CallbackGetPTMList(const WebRequestData* reply);
  void OnClickCell(int32_t key);
  void OnClickPrevButton();
  void OnClickNextButton();
  void OnClickClose();

  const std::vector<PastTMSelectCellButton*>& cells() const { return cells_; }
  const DialogScroll& scroll() const { return scroll_; }
  static std::string RangeText(int32_t from, int32_t to);

  void Update() override;
  void OnDestroy() override;

 private:
  void ChangePage(int32_t delta);
  void LayOut();
  engine::Task WaitHoleTask();
  std::vector<PastTMSelectCellButton*> cells_;
  DialogScroll scroll_;
  engine::TaskHandle waitTask_;
  bool choosing_ = false;
};

}  // namespace kelvo
