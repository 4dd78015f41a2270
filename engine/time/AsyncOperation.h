#pragma once
// Work that finishes over several frames (a scene load): a task can wait for it with co_await.
#include <functional>

namespace engine {

struct AsyncOperation {
  float progress = 0.0f;
  bool isDone = false;
  // While false a load stops at progress 0.9, and later loads wait behind it.
  bool allowSceneActivation = true;
  std::function<void()> completed;
};

}  // namespace engine
