#pragma once
// The play log of the current tournament hole: one entry per stroke with the ball's path. It
// is sent as JSON when a tournament hole is cleared with a new best, and the game viewer
// reads the same JSON back to replay the hole. Memory only; never stored locally.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo {

struct TmShotLogData {
  int32_t strokeNumber = 0;
  float shotDirection = 0.0f;  // camera yaw in degrees
  float shotPower = 0.0f;
  float timeAtShot = 0.0f;  // seconds since the hole's scene was loaded
  float timeAtStop = 0.0f;  // same clock; 0 until the ball stopped
  std::vector<std::array<float, 3>> listBallPos;

  bool operator==(const TmShotLogData&) const = default;
};

struct TournamentLogData {
  std::string userID;
  int32_t keyTournamentNumber = 0;
  int32_t tournamentNumber = 0;
  int32_t bestStrokes = 0;
  int32_t bestTotaltrokes = 0;
  int32_t cntReset = 0;
  int32_t cntStartGame = 0;
  int32_t cntRedo = 0;
  int32_t ballID = 0;
  int32_t sceneStartYmd = 0;  // YYYYMMDD
  int32_t sceneStartHms = 0;  // HHMMSS
  int32_t cupinYmd = 0;
  int32_t cupinHms = 0;
  int32_t ecoMode = 0;
  int32_t worldIndex = 0;
  std::string courseData;
  std::vector<TmShotLogData> listShotLog;

  bool operator==(const TournamentLogData&) const = default;

  // The JSON text: keys in field order, positions as {"x","y","z"} objects. Floats are
  // written so that they read back to the same single-precision values.
  std::string ToJson() const;
  // Reads the JSON text back; nothing when it is not such an object. Missing keys keep their
  // empty values.
  static std::optional<TournamentLogData> FromJson(std::string_view text);
};

}  // namespace kelvo
