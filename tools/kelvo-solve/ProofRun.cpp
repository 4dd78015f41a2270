#include "tools/kelvo-solve/ProofRun.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Random.h"
#include "engine/time/Time.h"
#include "game/physics/CourseBuilder.h"
#include "game/physics/obstacles/Obstacles.h"
#include "game/play/GameController.h"

namespace kelvo::proof {
namespace {

// Sits on the treasure box for the run and notes the first contact of the ball.
class TouchWatch : public engine::Component {
 public:
  bool* touched = nullptr;
  void OnCollisionEnter(const engine::Collision& c) override {
    const engine::GameObject* other = c.gameObject;
    const bool ball = (other && other->CompareTag("ball")) ||
                      (c.rigidbody && c.rigidbody->gameObject()->CompareTag("ball"));
    if (ball && touched) *touched = true;
  }
};

// The objects of the hole being played: the built course of a level, or in course mode the
// hole's root in the course scene.
engine::GameObject* HoleRoot(GameController& gc) {
  if (engine::GameObject* info = gc.currentHoleInfo.Get()) return info;
  CourseBuilder* b = gc.courseBuilder.Get();
  return b ? b->gameObject() : nullptr;
}

// The shown treasure box of the hole being played (the hole hides it when it holds no
// reward), or null.
engine::GameObject* FindTreasureBox(GameController& gc) {
  engine::GameObject* holeRoot = HoleRoot(gc);
  if (!holeRoot) return nullptr;
  for (engine::Transform* child : holeRoot->transform()->children()) {
    engine::GameObject* g = child->gameObject();
    if (g->name.rfind(kTreasureBoxName, 0) == 0 && g->activeInHierarchy()) return g;
  }
  return nullptr;
}

// Whether anything on the hole moves on its own clock.
bool HasMovers(GameController& gc) {
  engine::GameObject* root = HoleRoot(gc);
  if (!root) return false;
  return !root->GetComponentsInChildren<RotoSegment>(true).empty() ||
         !root->GetComponentsInChildren<AutoDoor>(true).empty() ||
         !root->GetComponentsInChildren<ChickenWalk>(true).empty() ||
         !root->GetComponentsInChildren<Rotation>(true).empty() ||
         !root->GetComponentsInChildren<Rotate>(true).empty();
}

}  // namespace

RunResult Play(const SimOptions& options) {
  RunResult out;
  // Obstacles that act by chance (the chicken's walks and pauses) draw from the process-wide
  // random source; a fixed seed for every play makes a run depend on its shots alone, not on
  // what the process played before or on the operating system's seed.
  SimOptions seeded = options;
  seeded.randomSeed = kRandomSeed;
  HoleSimulator sim(seeded);
  if (!sim.Setup(&out.error)) return out;
  out.setupOk = true;
  // The same loop as HoleSimulator::Run: a shot is given in the frame the controller accepts
  // it, before that frame's step; the hole ends with the clear screen, a short while after
  // the game-over screen, when the shots run out or at the time cap.
  size_t next = 0, seen = 0;
  bool watching = false;
  double gameOverAt = -1.0;
  int shotsTaken = 0;
  while (engine::Time::timeAsDouble() < options.maxSeconds) {
    GameController* gc = sim.controller();
    if (!gc) break;
    const SimResult& r = sim.result();
    if (r.cleared) break;
    if (r.gameOver) {
      if (gameOverAt < 0) gameOverAt = engine::Time::timeAsDouble();
      if (engine::Time::timeAsDouble() - gameOverAt >= options.afterGameOverSeconds) break;
    } else if (gc->IsAcceptingShot()) {
      if (!watching) {
        watching = true;
        out.hasMovers = HasMovers(*gc);
        if (engine::GameObject* box = FindTreasureBox(*gc)) {
          out.hasTreasure = true;
          out.treasurePos = box->transform()->position();
          box->AddComponent<TouchWatch>()->touched = &out.touchedTreasure;
        }
      }
      if (next >= options.shots.size()) break;
      if (sim.TakeShotWhenDue(options.shots[next])) ++next;
    }
    sim.StepFrame();
    for (; seen < sim.result().events.size(); ++seen) {
      const nlohmann::json& ev = sim.result().events[seen];
      const std::string kind = ev.value("event", "");
      if (kind == "shot") {
        ++shotsTaken;
        out.ob = false;
        out.hasRest = false;
      } else if (kind == "ob") {
        out.ob = true;
      } else if (kind == "rest" && shotsTaken == static_cast<int>(options.shots.size())) {
        const auto& p = ev["pos"];
        out.rest = {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
        out.hasRest = true;
      }
    }
  }
  GameController* gc = sim.controller();
  out.cupIn = sim.result().cupIn;
  out.gameOver = sim.result().gameOver;
  out.strokes = gc ? gc->currentStrokes : 0;
  out.stars = (gc && out.cupIn) ? gc->earnStars : 0;
  out.hash = sim.PathHash();
  return out;
}

}  // namespace kelvo::proof
