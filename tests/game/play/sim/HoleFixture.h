#pragma once
// One hole played through the real "Game" scene on the shipped example course: an engine with
// physics, the data singleton on a temporary data folder, and helpers that aim at the cup,
// play strokes and wait for what the hole reports.
#include "engine/core/GameObject.h"
#include "engine/time/Time.h"
#include "game/data/DataManager.h"
#include "game/physics/BallBase.h"
#include "game/play/GameController.h"
#include "game/play/HoleServices.h"
#include "game/sim/HoleSimulator.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

namespace kelvo::test {

// A straight railed lane from the tee to the cup over an out-of-bounds floor (test data).
inline std::string LaneCourse() { return std::string(KELVO_SOURCE_DIR) + "/tests/game/play/sim/data/lane.json"; }
inline std::string ExampleCourse() { return LaneCourse(); }

class HoleFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // One folder per test and process: CTest runs the cases side by side, and other build
    // trees may run the same test at the same time.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name() + "_" + std::to_string(::getpid());
    std::replace(name.begin(), name.end(), '/', '_');  // parameterised cases are "Prefix/Suite", "Name/0"
    dataDir_ = (std::filesystem::temp_directory_path() / ("kelvo_hole_" + name)).string();
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
  }
  void TearDown() override {
    sim_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
  }

  SimOptions Options(int level, StrokeThresholds thresholds) const {
    SimOptions o;
    o.courseFile = ExampleCourse();
    o.dataDir = dataDir_;
    o.level = level;
    o.thresholds = thresholds;
    return o;
  }

  // Builds the hole and waits until it accepts the first stroke.
  void Open(const SimOptions& o) {
    sim_.reset();
    sim_ = std::make_unique<HoleSimulator>(o);
    std::string error;
    ASSERT_TRUE(sim_->Setup(&error)) << error;
    ASSERT_TRUE(WaitAccepting()) << "the hole never became playable";
  }
  // Closes the hole (the data folder stays for the next one).
  void Close() { sim_.reset(); }

  GameController* gc() const { return sim_->controller(); }
  DataManager* dm() const { return sim_->data(); }
  BallBase* ball() const { return gc()->ball.Get(); }

  bool WaitAccepting(float seconds = 30.0f) {
    return sim_->RunUntil([&] { return gc()->IsAcceptingShot(); }, seconds);
  }
  // Waits until the stroke under way has ended: the next stroke is accepted, the ball is in
  // the cup, or the game-over screen is up.
  bool WaitStrokeEnd(float seconds = 30.0f) {
    return sim_->RunUntil(
        [&] {
          return gc()->IsAcceptingShot() || gc()->gameState == GameState::BallInCup || gc()->result.IsGameOverShown();
        },
        seconds);
  }
  void Run(float seconds) { sim_->RunUntil([] { return false; }, seconds); }

  glm::vec3 CupPosition() const {
    engine::GameObject* pole = engine::GameObject::Find("Pole");
    return pole ? pole->transform()->position() : glm::vec3(0.0f);
  }
  float YawToCup() const {
    const glm::vec3 d = CupPosition() - ball()->transform()->position();
    return glm::degrees(std::atan2(d.x, d.z));
  }

  void ShotAt(float yaw, float power) {
    gc()->SetBallCameraYaw(yaw);
    gc()->Shot(power);
  }
  // A stroke that stays on the course and comes to rest short of the cup.
  void Tap() {
    ASSERT_TRUE(gc()->IsAcceptingShot());
    ShotAt(YawToCup(), kMinShotPower);
    ASSERT_TRUE(WaitStrokeEnd());
  }
  // A stroke aimed at the cup that drops in.
  void Sink() {
    ASSERT_TRUE(gc()->IsAcceptingShot());
    ShotAt(YawToCup(), CupPower());
    ASSERT_TRUE(sim_->RunUntil([&] { return gc()->gameState == GameState::BallInCup; }, 30.0f))
        << "the ball did not drop in from " << ball()->transform()->position().z;
  }
  // Waits for the clear screen after a cup-in.
  bool WaitClear() {
    return sim_->RunUntil([&] { return AppManager_PhaseIs(GamePhase::GameResult); }, 5.0f);
  }
  static bool AppManager_PhaseIs(GamePhase p) { return hole_app::CurrentPhase() == p; }

  int CountSound(const std::string& name) const {
    int n = 0;
    for (const std::string& s : sim_->result().sounds) n += s == name ? 1 : 0;
    return n;
  }

  // The power that sends a resting ball from the example course's tee area into the cup.
  static float CupPower() { return kCupPower; }
  static constexpr float kCupPower = 12.0f;

  std::string dataDir_;
  std::unique_ptr<HoleSimulator> sim_;
};

}  // namespace kelvo::test
