#pragma once
// Small courses built in code for the ball, zone and obstacle tests.
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/physics/BallBase.h"
#include "game/physics/CourseObjectComponents.h"
#include "game/physics/OnOffByFrameRate.h"
#include "game/physics/PhysicsDataLink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace btest {

using namespace engine;
using kelvo::BallBase;

// Stands in for the hole controller: counts the ball's reports and when they came.
struct FakeController : Component {
  int ready = 0, out = 0, cup = 0;
  double readyAt = -1, outAt = -1, cupAt = -1;
  void ReadyToShot() { ++ready; readyAt = Time::timeAsDouble(); }
  void OutOfCourse() { ++out; outAt = Time::timeAsDouble(); }
  void CupIn() { ++cup; cupAt = Time::timeAsDouble(); }
};

inline std::shared_ptr<PhysicsMaterial> Felt() {
  PhysicsMaterial m;
  m.name = "Felt";
  m.dynamicFriction = 0.6f;
  m.staticFriction = 0.6f;
  m.bounciness = 0.0f;
  return PhysicsMaterial::Make(m);
}

inline std::shared_ptr<PhysicsMaterial> RailMaterial() {
  PhysicsMaterial m;
  m.name = "Rail";
  m.dynamicFriction = 0.2f;
  m.staticFriction = 0.2f;
  m.bounciness = 0.6f;
  return PhysicsMaterial::Make(m);
}

class BallTest : public ::testing::Test {
 protected:
  BallTest() {
    InstallPhysics(engine);
    RegisterPhysicsComponents();
    kelvo::RegisterCourseObjectComponents();
    kelvo::PhysicsDataLink::Reset();
    kelvo::OnOffByFrameRate::ngFPS = false;
    Time::SetFixedDeltaTime(0.02f);
    ctrl = GameObject::Create("GameController")->AddComponent<FakeController>();
  }
  ~BallTest() override { kelvo::PhysicsDataLink::Reset(); }

  GameObject* Box(const std::string& name, glm::vec3 pos, glm::vec3 size, int layer,
                  std::shared_ptr<PhysicsMaterial> mat = Felt(), glm::vec3 euler = glm::vec3(0)) {
    auto* g = GameObject::Create(name);
    g->layer = layer;
    g->transform()->SetPosition(pos);
    g->transform()->SetEulerAngles(euler);
    auto* c = g->AddComponent<BoxCollider>();
    c->SetSize(size);
    c->SetSharedMaterial(std::move(mat));
    return g;
  }
  GameObject* Trigger(const std::string& name, glm::vec3 pos, glm::vec3 size, int layer = 0) {
    auto* g = Box(name, pos, size, layer, nullptr);
    g->GetComponent<BoxCollider>()->SetIsTrigger(true);
    return g;
  }
  // A flat green: floor on layer 9 with its top at y = 0.
  GameObject* Green(glm::vec3 center = {0, 0, 0}, glm::vec3 size = {12, 1, 60}) {
    return Box("Green", center - glm::vec3(0, 0.5f, 0), size, 9);
  }
  // The shipped ball template, started and bound to the fake controller.
  BallBase* SpawnBall(glm::vec3 pos, int number = 1) {
    char path[32];
    std::snprintf(path, sizeof path, "Balls/Ball%02d", number);
    GameObject* g = Prefabs::Instantiate(path);
    EXPECT_NE(g, nullptr) << path;
    if (!g) return nullptr;
    g->transform()->SetPosition(pos);
    BallBase* b = g->GetComponent<BallBase>();
    b->Initialize(ctrl);
    engine.Step(Time::fixedDeltaTime());  // Start, then the settle cast next frame
    engine.Step(Time::fixedDeltaTime());
    return b;
  }
  void Run(float seconds) {
    const float dt = Time::fixedDeltaTime();
    engine.RunFrames(static_cast<int>(seconds / dt + 0.5f), dt);
  }
  // Runs frames of the fixed step until pred holds (at most maxSeconds); true if it held.
  bool RunUntil(const std::function<bool()>& pred, float maxSeconds) {
    return engine.RunUntil(pred, maxSeconds, Time::fixedDeltaTime());
  }

  Engine engine;
  FakeController* ctrl = nullptr;
};

}  // namespace btest
