#pragma once
// A hash of the ball's path through a hole: the ball's position at the end of every frame,
// bit for bit, from the moment the ball is on the tee until the clear screen or the game-over
// screen opens. The game and the simulator both run one of these on their engine, so a hole
// played with the same shots gives the same hash in both (the shot-replay tests compare
// them). A new hole (another hole controller) starts a new hash.
#include "engine/base/Object.h"
#include "engine/core/Engine.h"

#include <cstdint>
#include <string>

namespace kelvo {

class GameController;

class BallPathRecorder : public engine::Subsystem {
 public:
  static constexpr uint64_t kEmptyHash = 1469598103934665603ull;

  void OnFrameEnd() override;
  // The hash so far, as 16 hex digits.
  std::string Hash() const;
  uint64_t raw() const { return hash_; }
  // The frames hashed so far.
  long frames() const { return frames_; }
  // The hole the hash belongs to has ended (clear or game-over screen).
  bool closed() const { return closed_; }

  // The recorder on the current engine, added on first use.
  static BallPathRecorder& On(engine::Engine& engine);

 private:
  engine::Ref<GameController> hole_;
  uint64_t hash_ = kEmptyHash;
  long frames_ = 0;
  bool closed_ = false;
  bool ending_ = false;  // the hole ended during this frame: it is the last one hashed
};

}  // namespace kelvo
