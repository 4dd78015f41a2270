#pragma once
// The player's state in the current weekly tournament; kept inside the player record and
// saved with it.
#include <cstdint>

namespace kelvo {

struct TournamentPlayerData {
  int32_t keyTournamentNumber = 0;  // tournament the record belongs to (0 = none yet)
  int32_t tournamentNumber = 0;     // its display number
  int32_t entryYYYYMMDD = 0;
  int32_t entryHHMMSS = 0;
  int32_t cntReset = 0;
  int32_t currentTotalStrokes = 0;
  int32_t cntStartGame = 0;
  int32_t cntRedo = 0;
  int32_t bestStrokes = 0;      // game-over strokes + 1 while not cleared
  int32_t bestTotaltrokes = 0;  // currentTotalStrokes when the best was made
  int32_t ballID = 0;
  bool flagSendOK = false;      // the current best was accepted by the server
  int32_t prevKeyTournamentNumber = 0;
  int32_t prevTournamentNumber = 0;

  bool operator==(const TournamentPlayerData&) const = default;
};

}  // namespace kelvo
