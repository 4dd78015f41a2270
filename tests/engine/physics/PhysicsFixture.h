/*
 * Base for the physics tests: each test gets its own engine with physics installed and a fixed
 * step of 0.02 s. A test builds its scene from boxes and balls, advances it with Run, then checks
 * the result. An EventLog added to an object turns its physics callbacks into ordered strings that
 * can be compared as a list.
 */
#pragma once
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ptest {

using namespace engine;

// Records every physics event its object receives.
struct EventLog : Component {
  std::vector<std::string> events;
  std::vector<Collision> collisions;
  void OnTriggerEnter(Collider* o) override { events.push_back("enter:" + o->gameObject()->name); }
  void OnTriggerExit(Collider* o) override { events.push_back("exit:" + o->gameObject()->name); }
  void OnCollisionEnter(const Collision& c) override {
    events.push_back("hit:" + c.gameObject->name);
    // Stored by value so that a test can check contacts and velocities after the run.
    collisions.push_back(c);
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest() { world = InstallPhysics(engine); Time::SetFixedDeltaTime(0.02f); }
  // Adds no Rigidbody, so the box is a static collider until a test gives it a body.
  GameObject* Box(const std::string& name, glm::vec3 pos, glm::vec3 size, int layer = 0) {
    auto* g = GameObject::Create(name);
    g->layer = layer;
    g->transform()->SetPosition(pos);
    g->AddComponent<BoxCollider>()->SetSize(size);
    return g;
  }
  GameObject* Ball(const std::string& name, glm::vec3 pos, float radius = 0.25f, float mass = 1.0f) {
    auto* g = GameObject::Create(name);
    g->transform()->SetPosition(pos);
    g->AddComponent<SphereCollider>()->SetRadius(radius);
    auto* rb = g->AddComponent<Rigidbody>();
    rb->SetMass(mass);
    return g;
  }
  // Runs fixed steps of 0.02 s (frames of the same length).
  void Run(float seconds) { engine.RunFrames(static_cast<int>(seconds / 0.02f + 0.5f), 0.02f); }

  Engine engine;
  PhysicsWorld* world = nullptr;
};

}  // namespace ptest
