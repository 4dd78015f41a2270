/*
 * Looks a phase's name up by its number. The table follows the enum's order, so a new phase needs
 * its name here and a higher bound than 20.
 */
#include "game/base/GamePhase.h"

namespace kelvo {

const char* GamePhaseName(GamePhase phase) {
  static const char* const names[] = {
      "Launch",   "BeforeTitle", "Title",       "Select",           "Game",
      "Shop",     "SelectBall",  "GameOver",    "GamePause",        "GameResult",
      "Settings", "MissionList", "RankList",    "TournamentDialog", "PastTMSelect",
      "AchievementDialog", "CoursesDialog", "GameView", "LoginBonusDialog", "CannotPlay"};
  const auto i = static_cast<int32_t>(phase);
  return i >= 0 && i < 20 ? names[i] : "?";
}

}  // namespace kelvo
