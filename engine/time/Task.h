#pragma once
// Cooperative tasks as C++20 coroutines. A task resumes on a later frame when what it waits
// for is ready:
//
//   Task Flow() {
//     co_await NextFrame();          // the next frame's update pass
//     co_await Seconds(0.3f);        // scaled game time (stops while the time scale is 0)
//     co_await RealSeconds(1.0f);    // real time
//     co_await Until([&] { return ready; });
//     co_await EndOfFrame();         // after rendering (screen capture)
//     co_await WaitForFixedUpdate(); // after the next fixed step's FixedUpdate
//     co_await op;                   // a scene load (std::shared_ptr<AsyncOperation>)
//     int v = co_await future;       // an asynchronous result (Future<T>)
//     co_await OtherTask();          // a child task, run to its end
//   }
//
// Tasks are started through Component::StartCoroutine (or TaskRunner::Start) and run at once
// until their first wait. A coroutine lambda's captures live in the lambda object, not in the
// task: keep a capturing lambda alive as long as its task (or use a member function).
#include "engine/base/Object.h"
#include "engine/time/TaskTypes.h"

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace engine {

struct AsyncOperation;

struct NextFrame {};
struct EndOfFrame {};
struct WaitForFixedUpdate {};
struct Seconds {
  float seconds;
};
struct RealSeconds {
  float seconds;
};
struct Until {
  std::function<bool()> ready;
};

// What a suspended task waits for.
struct TaskWait {
  enum class Kind { None, NextFrame, Scaled, Real, Predicate, EndOfFrame, Fixed, Child };
  Kind kind = Kind::None;
  double until = 0.0;           // Scaled / Real: time to reach
  std::function<bool()> ready;  // Predicate
  uint64_t child = 0;           // Child: task id

  static TaskWait Of(Kind k, double until = 0.0) {
    TaskWait w;
    w.kind = k;
    w.until = until;
    return w;
  }
  static TaskWait When(std::function<bool()> ready) {
    TaskWait w = Of(Kind::Predicate);
    w.ready = std::move(ready);
    return w;
  }
};

// A value set once, later, by whoever produces it; awaited by tasks.
template <class T>
class Future {
 public:
  Future() : state_(std::make_shared<State>()) {}
  void Set(T value) { state_->value = std::move(value); }
  bool IsReady() const { return state_->value.has_value(); }
  const T& Value() const { return *state_->value; }

 private:
  struct State {
    std::optional<T> value;
  };
  std::shared_ptr<State> state_;
};

class Task {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct WaitAwaiter {
    promise_type* promise;
    TaskWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) noexcept { promise->wait = std::move(wait); }
    void await_resume() const noexcept {}
  };

  template <class T>
  struct FutureAwaiter {
    promise_type* promise;
    Future<T> future;
    bool await_ready() const noexcept { return future.IsReady(); }
    void await_suspend(std::coroutine_handle<>) {
      auto f = future;
      promise->wait = TaskWait::When([f] { return f.IsReady(); });
    }
    T await_resume() const { return future.Value(); }
  };

  struct ChildAwaiter {
    promise_type* promise;
    Handle child;
    uint64_t childId = 0;
    bool await_ready() const noexcept { return !child; }
    bool await_suspend(std::coroutine_handle<>);
    void await_resume() const noexcept {}
  };

  struct promise_type {
    TaskWait wait;
    bool done = false;
    Task get_return_object() { return Task(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept {
      done = true;
      return {};
    }
    void return_void() {}
    void unhandled_exception();

    WaitAwaiter await_transform(NextFrame) { return {this, TaskWait::Of(TaskWait::Kind::NextFrame)}; }
    WaitAwaiter await_transform(EndOfFrame) { return {this, TaskWait::Of(TaskWait::Kind::EndOfFrame)}; }
    WaitAwaiter await_transform(WaitForFixedUpdate) { return {this, TaskWait::Of(TaskWait::Kind::Fixed)}; }
    WaitAwaiter await_transform(Seconds s);
    WaitAwaiter await_transform(RealSeconds s);
    WaitAwaiter await_transform(Until u) {
      return {this, TaskWait::When(std::move(u.ready))};
    }
    WaitAwaiter await_transform(const std::shared_ptr<AsyncOperation>& op);
    template <class T>
    FutureAwaiter<T> await_transform(Future<T> f) {
      return {this, std::move(f)};
    }
    ChildAwaiter await_transform(Task&& t) { return {this, t.Release()}; }
  };

  Task() = default;
  explicit Task(Handle h) : handle_(h) {}
  Task(Task&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() {
    if (handle_) handle_.destroy();
  }

  Handle Release() { return std::exchange(handle_, {}); }
  explicit operator bool() const { return static_cast<bool>(handle_); }

 private:
  Handle handle_;
};

// Runs every task of an engine. Owned by the engine; reached through TimeHost::Current().
class TaskRunner {
 public:
  enum class Phase { Update, Fixed, EndOfFrame };

  TaskRunner() = default;
  ~TaskRunner();
  TaskRunner(const TaskRunner&) = delete;
  TaskRunner& operator=(const TaskRunner&) = delete;

  // Runs the task until its first wait; `owner` (may be invalid) stops it when destroyed.
  TaskHandle Start(Task task, ObjectId owner = {});
  void Stop(uint64_t id);
  void StopOwned(ObjectId owner);
  bool IsRunning(uint64_t id) const;
  size_t count() const;

  // Resumes the tasks whose wait is over in this phase.
  void Resume(Phase phase);
  void StopAll();

  // Used by ChildAwaiter: starts a child with the parent's owner; 0 when it finished at once.
  uint64_t StartChild(Task::Handle child);

 private:
  struct Entry {
    uint64_t id;
    Task::Handle handle;
    ObjectId owner;
    uint64_t createdSerial;
    bool stopped = false;
    bool running = false;
  };
  bool Ready(const Entry& e, Phase phase) const;
  void RunOnce(size_t index);
  void Sweep();

  std::vector<std::unique_ptr<Entry>> entries_;
  uint64_t lastId_ = 0;
  ObjectId currentOwner_;
  int depth_ = 0;
};

}  // namespace engine
