/*
 * Folds the ball's position into a running 64-bit hash at each frame end, restarting when the
 * current GameController changes and stopping once its clear or game-over event has fired.
 */
#include "game/play/BallPathRecorder.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/physics/BallBase.h"
#include "game/play/GameController.h"

#include <fmt/format.h>

namespace kelvo {
namespace {
// Xor comes before the multiply, so a byte's effect depends on its place; overflow wraps modulo
// 2^64.
void HashBytes(uint64_t& h, const void* data, size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
}
}  // namespace

BallPathRecorder& BallPathRecorder::On(engine::Engine& engine) {
  if (auto* r = engine.GetSubsystem<BallPathRecorder>()) return *r;
  return *engine.AddSubsystem<BallPathRecorder>();
}

void BallPathRecorder::OnFrameEnd() {
  GameController* gc = GameController::Current();
  if (!gc) return;
  // The block runs once per change of controller, so the end events are not connected again every
  // frame.
  if (hole_.Get() != gc) {
    hole_ = gc;
    hash_ = kEmptyHash;
    frames_ = 0;
    closed_ = ending_ = false;
    gc->events.clear.Connect([this](int, bool, int) { ending_ = true; });
    gc->events.gameOver.Connect([this] { ending_ = true; });
  }
  if (closed_) return;
  if (BallBase* ball = gc->ball.Get()) {
    const glm::vec3 p = ball->transform()->position();
    HashBytes(hash_, &p, sizeof p);
    ++frames_;
  }
  if (ending_) closed_ = true;
}

std::string BallPathRecorder::Hash() const { return fmt::format("{:016x}", hash_); }

}  // namespace kelvo
