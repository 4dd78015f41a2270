#pragma once
// Hands finished HTTP transfers to the main thread once per frame: add it to the engine
// (engine.AddSubsystem<engine::NetSubsystem>()) and every HttpClient callback runs at the
// start of a frame, before the components' updates, so a task awaiting a reply resumes in
// that frame's update pass.
#include "engine/core/Engine.h"
#include "engine/net/HttpClient.h"

namespace engine {

class NetSubsystem : public Subsystem {
 public:
  void OnInput() override { HttpClient::Instance().Poll(); }
};

}  // namespace engine
