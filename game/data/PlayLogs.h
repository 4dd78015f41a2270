#pragma once
// PlayLogs: the game and shot log of levels and course holes in the log database ("ldata":
// T_GmL and T_StL). One row per game started, its clear written into it, one row per shot.
// Database errors are logged and play goes on; the data service says what to write.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/platform/DateTime.h"
#include "game/data/DataFolders.h"

namespace kelvo {

class PlayLogs {
 public:
  explicit PlayLogs(DataFolders folders) : folders_(std::move(folders)) {}

  void AddGame(int32_t game, int32_t level, int32_t mission, int32_t ball, const engine::DateTime& now);
  void SetClear(int32_t game, int32_t strokes, int32_t stars, int32_t redos);
  void AddShot(int32_t game, int32_t redos, int32_t stroke, float x, float y, float z, float power, float direction);
  // Removes the shots a redo replaced.
  void DeleteSupersededShots(int32_t game);
  void DeleteAll();

  // The latest shots of a game (at most five), as stored.
  struct Shots {
    std::vector<int32_t> stroke, redos, power, direction;
    std::vector<std::array<int32_t, 3>> position;
  };
  Shots LatestShots(int32_t game) const;

  // The stored integer of a logged float: value × scale, rounded half to even.
  static int32_t Scaled(float value, double scale);

 private:
  DataFolders folders_;
};

}  // namespace kelvo
