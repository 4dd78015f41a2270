#pragma once
// Plays one hole headless through the real "Game" scene: an engine with physics, the data
// singleton, the scene, and a list of shots fed to the controller each time it accepts one.
// Reports every event of the hole as a JSON object and a hash of the ball's path, so that
// the same inputs can be shown to give the same hole (BallPathRecorder: the ball's position
// at the end of every frame, bit for bit, the same hash the game computes). The hole loads
// with its world scenery, as in the game. Used by kelvo-sim, kelvo-solve, tests and benches.
#include "game/play/HoleRules.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace kelvo {

class DataManager;
class GameController;
class SqliteConnections;

// A stroke: the frames waited after the hole accepts it (at the 1/60 s frame clock; what
// moving obstacles do before the ball meets them depends on it), the aim and the power.
struct SimShot {
  float yaw = 0.0f;    // ball camera's local Y angle, degrees
  float power = 0.0f;  // shot power, 0.7 to 17.85715
  int wait = 0;        // frames after the hole starts accepting the stroke
  bool operator==(const SimShot&) const = default;
};

struct SimOptions {
  std::string contentDir;  // empty: the engine's default content folder
  std::string dataDir;     // empty: a fresh folder that is removed afterwards
  // Saves are synced to the disk as in the game. Off by default: a bot's data folder is
  // throwaway, and a synced save costs milliseconds on a busy disk, more than a hole's play.
  bool syncData = false;
  int level = 0;           // 1..1000; 0 with a course file: not a numbered level
  std::string courseFile;  // a course in its JSON form instead of the level's line
  std::optional<StrokeThresholds> thresholds;
  std::optional<int> world;
  std::optional<int> missionTarget;  // play as a mission with this stroke target
  // Course mode: hole `courseHole` of the course scene "C<courseNumber>" (courseNumber 0: off).
  int courseNumber = 0;
  int courseHole = 0;
  int missionReward = 1;
  std::vector<SimShot> shots;
  float maxSeconds = 120.0f;
  float frameSeconds = 1.0f / 60.0f;
  // Seconds to keep running after the game-over screen opened (its sound comes later).
  float afterGameOverSeconds = 0.5f;
  // The game's random source is seeded with this before the hole is built, so obstacles that
  // draw from it (the wandering animals) move the same way on every run of the same shots.
  uint64_t randomSeed = 1;
};

struct SimResult {
  std::string state;
  int strokes = 0;
  int stars = 0;
  bool cupIn = false;
  bool gameOver = false;
  bool cleared = false;
  double simSeconds = 0.0;
  std::string ballPathHash;
  std::vector<std::string> sounds;
  std::vector<nlohmann::json> events;
};

// Parses "YAW:POWER[:WAIT][,YAW:POWER[:WAIT]...]"; false with a message on a bad list.
bool ParseShotList(const std::string& text, std::vector<SimShot>& out, std::string* error);
// Parses "C-H": hole H of course C (both within the shipped courses); false on anything else.
bool ParseCourseHole(const std::string& text, int& course, int& hole);
// Parses "A,B,C,D" (non-decreasing positive thresholds).
bool ParseThresholds(const std::string& text, StrokeThresholds& out, std::string* error);

inline constexpr float kMinShotPower = 0.7f;
inline constexpr float kMaxShotPower = 17.85715f;

class HoleSimulator {
 public:
  explicit HoleSimulator(SimOptions options);
  ~HoleSimulator();
  HoleSimulator(const HoleSimulator&) = delete;
  HoleSimulator& operator=(const HoleSimulator&) = delete;

  // Builds the engine, the data singleton and the hole; false with a one-line message.
  bool Setup(std::string* error);
  // Plays the shots until the hole is over, the shots run out or time is up. `onEvent` sees
  // each event as it happens.
  SimResult Run(const std::function<void(const nlohmann::json&)>& onEvent = {});

  // Stepping by hand (tests, the solver): one frame, and the running hash.
  void StepFrame();
  // Called once before each frame while the hole accepts a stroke: plays `shot` once the hole
  // has accepted for shot.wait frames (true when it was played).
  bool TakeShotWhenDue(const SimShot& shot);
  bool RunUntil(const std::function<bool()>& pred, float maxSeconds);
  engine::Engine& engine() { return *engine_; }
  GameController* controller() const;
  DataManager* data() const;
  const SimResult& result() const { return result_; }
  std::string PathHash() const;

 private:
  void Connect(GameController* gc);
  void Emit(nlohmann::json ev);
  void WatchFixedStep();

  SimOptions options_;
  std::unique_ptr<engine::Engine> engine_;
  std::string tempDataDir_;
  std::shared_ptr<SqliteConnections> connections_;
  engine::GameObject* dataObject_ = nullptr;
  SimResult result_;
  int framesAccepting_ = 0;
  std::function<void(const nlohmann::json&)> onEvent_;
  bool clearShown_ = false;
  float lastFixedStep_ = 0.02f;
  bool gameOverShown_ = false;
};

}  // namespace kelvo
