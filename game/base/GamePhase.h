#pragma once
// The application's phase: what the game is doing. Only a marker (no transitions are
// enforced); screens set it and readers such as the music and the hole controller test it.
#include <cstdint>

namespace kelvo {

enum class GamePhase : int32_t {
  Launch = 0,
  BeforeTitle = 1,
  Title = 2,
  Select = 3,
  Game = 4,
  Shop = 5,
  SelectBall = 6,
  GameOver = 7,
  GamePause = 8,
  GameResult = 9,
  Settings = 10,
  MissionList = 11,
  RankList = 12,
  TournamentDialog = 13,
  PastTMSelect = 14,
  AchievementDialog = 15,
  CoursesDialog = 16,
  GameView = 17,
  LoginBonusDialog = 18,  // reserved; never set
  CannotPlay = 19,
};

// The phase the application is in now, one for the process (the application manager shows it
// as `AppManager::currentGamePhase`).
inline GamePhase& CurrentGamePhase() {
  static GamePhase phase = GamePhase::Launch;
  return phase;
}

const char* GamePhaseName(GamePhase phase);

// The phases during which a world's music plays.
inline bool IsInGamePhase(GamePhase p) {
  return p == GamePhase::Game || p == GamePhase::GameOver || p == GamePhase::GamePause ||
         p == GamePhase::GameResult;
}

}  // namespace kelvo
