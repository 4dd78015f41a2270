#pragma once
// RankingtDialogController: the ranking screen (scene "RankList") of the level board or, with
// the data manager's isLBForCourse, the course board. It lists the top 100 or the 100 entries
// around the player, numbers them itself (standard competition ranking anchored at the
// player's rank), colours and scrolls to the player's row, shows the player's total, and lets
// the player set the name shown on the board.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "game/core/GameServices.h"
#include "game/ui/DialogBaseController.h"

namespace engine {
class Image;
class InputField;
class RectTransform;
class ScrollRect;
}  // namespace engine

namespace kelvo {

class UiButton;
class UiText;
struct WebRequestData;

struct RankRowData {
  int32_t rank = 0;
  std::string userID;  // decimal text
  int32_t score = 0;
  std::string playerName;
};

// One displayed row: rank, name, score, in the normal or the player's own colour.
class RankRow : public engine::Component {
 public:
  UiText* textRank = nullptr;
  UiText* textName = nullptr;
  UiText* textScore = nullptr;
  engine::Image* imgBase = nullptr;
  void SetValues(const RankRowData& row, const std::string& scoreText, glm::vec4 textColor, glm::vec4 baseColor);
  void SetName(const std::string& name);
};

class RankingtDialogController : public DialogBaseController {
 public:
  GameServices services;  // the game\'s services, given when the dialog is opened
  static constexpr int32_t PageLimit = 100;
  static constexpr size_t NameLimitUnits = 16;  // UTF-16 units

  std::vector<RankRowData> listRankRowData;
  RankRow* rowPlayer = nullptr;
  std::string tmpPrevEditName;
  bool isShown = false;
  bool isForCourse = false;  // taken from isLBForCourse when the screen starts

  glm::vec4 colorNormal{0.1f, 0.12f, 0.2f, 1};
  glm::vec4 colorMe{0.9f, 0.32f, 0.05f, 1};
  glm::vec4 colorRowNormal{1, 1, 1, 1};
  glm::vec4 colorRowMe{1.0f, 0.93f, 0.72f, 1};
  glm::vec4 colorButtonOn{0.99f, 0.55f, 0.1f, 1};
  glm::vec4 colorButtonOff{0.62f, 0.66f, 0.74f, 1};

  UiButton* buttonClose = nullptr;
  UiButton* buttonTop100 = nullptr;
  UiButton* buttonMyRank = nullptr;
  engine::Image* imgTop100 = nullptr;
  engine::Image* imgMyRank = nullptr;
  engine::GameObject* objConnecting = nullptr;
  engine::GameObject* objError = nullptr;
  engine::GameObject* objCourseHeading = nullptr;
  engine::GameObject* objNoteLevel = nullptr;
  engine::GameObject* objNoteCourse = nullptr;
  engine::GameObject* objNameNote = nullptr;
  UiText* textTotalScore = nullptr;
  UiText* textName = nullptr;
  UiButton* buttonName = nullptr;
  engine::InputField* inputName = nullptr;
  engine::ScrollRect* rectScrollView = nullptr;
  engine::RectTransform* contentRows = nullptr;
  std::function<RankRow*(engine::RectTransform* content)> makeRow;
  float rowHeight = 100.0f;

  void Start() override;
  void Update() override;
  void DoStartDialog() override;
  void Draw() override;
  void DoDialogShown() override;
  void OnClickClose();
  void OnClickTop100();
  void OnClickMyRank();
  void RequestGetRankList(bool isTop100);
  void CallbackGetRankList(const WebRequestData* reply);
  void OnClickName();
  void OnEndEditName(const std::string& s);

  const std::vector<RankRow*>& rows() const { return rows_; }
  // The name the screen shows for the player now.
  std::string ShownName() const;

  // ---- rules of the screen, also used by tests ----
  // Numbers `rows` (board order, best first) by standard competition ranking anchored at the
  // player's rank `userRank` on the row of `myUserID`; see the source for the rule.
  static void NumberRanks(std::vector<RankRowData>& rows, int32_t userRank, const std::string& myUserID);
  // "0.000" / "0.0000" for 0, else quotient "." remainder (course board: thousandths, level
  // board: ten-thousandths, the remainder without leading zeros).
  static std::string ScoreText(int32_t score, bool isCourse);
  // The first `units` UTF-16 units of a UTF-8 text (a pair is never split).
  static std::string CutToUtf16Units(const std::string& utf8, size_t units);
  // True when the text has nothing but white space.
  static bool IsBlank(const std::string& utf8);
  // The board name, or the default display name of the user id when it is empty.
  static std::string NameOrDefault(const std::string& name, const std::string& userID);

  void OnDestroy() override;

 private:
  void ClearRows();
  void AllocateRankRow();
  void SetButtonHighlight(bool isTop100);
  int scrollWait_ = -1;
  int inertiaWait_ = -1;
  int endEditConnection_ = 0;
  std::vector<RankRow*> rows_;
  int requestSerial_ = 0;
};

}  // namespace kelvo
