/*
 * Starts, resumes and ends coroutine tasks. A co_await that has to wait leaves a TaskWait in the
 * promise; Resume, called with a phase, asks Ready about that wait and lets RunOnce continue the
 * coroutine up to its next one. The runner owns each frame from Start on. Stopping flags an entry,
 * and Sweep later erases it and destroys its frame, but not while a task is executing, since that
 * frame may still be on the call stack.
 */
#include "engine/time/Task.h"

#include "engine/base/Log.h"
#include "engine/time/AsyncOperation.h"
#include "engine/time/TimeHost.h"

#include <algorithm>

namespace engine {

bool TaskHandle::IsRunning() const {
  return id && TimeHost::HasCurrent() && TimeHost::Current().tasks().IsRunning(id);
}
void TaskHandle::Stop() const {
  if (id && TimeHost::HasCurrent()) TimeHost::Current().tasks().Stop(id);
}

// The coroutine goes on to final_suspend afterwards, so a failed task counts as done and a parent
// awaiting it continues as after a normal end.
void Task::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    KLOG_ERROR("core", "task failed: {}", e.what());
  } catch (...) {
    KLOG_ERROR("core", "task failed with an unknown exception");
  }
}

Task::WaitAwaiter Task::promise_type::await_transform(Seconds s) {
  const double now = TimeHost::Current().time().time;
  return {this, TaskWait::Of(TaskWait::Kind::Scaled, now + std::max(0.0f, s.seconds))};
}

Task::WaitAwaiter Task::promise_type::await_transform(RealSeconds s) {
  const double now = TimeHost::Current().time().unscaledTime;
  return {this, TaskWait::Of(TaskWait::Kind::Real, now + std::max(0.0f, s.seconds))};
}

// A null operation just waits for the next frame. Otherwise the predicate holds its own reference,
// so the operation lives at least as long as the wait.
Task::WaitAwaiter Task::promise_type::await_transform(const std::shared_ptr<AsyncOperation>& op) {
  if (!op) return {this, TaskWait::Of(TaskWait::Kind::NextFrame)};
  return {this, TaskWait::When([op] { return op->isDone; })};
}

// Runs the child up to its first wait while the parent is being suspended. Returning false resumes
// the parent in place, with no frame lost; otherwise Ready holds the parent back until the child
// id is no longer running.
bool Task::ChildAwaiter::await_suspend(std::coroutine_handle<>) {
  childId = TimeHost::Current().tasks().StartChild(child);
  if (childId == 0) return false;  // finished without waiting
  promise->wait = TaskWait::Of(TaskWait::Kind::Child);
  promise->wait.child = childId;
  return true;
}

TaskRunner::~TaskRunner() { StopAll(); }

TaskHandle TaskRunner::Start(Task task, ObjectId owner) {
  Task::Handle h = task.Release();
  if (!h) return {};
  auto e = std::make_unique<Entry>();
  e->id = ++lastId_;
  e->handle = h;
  e->owner = owner;
  e->createdSerial = TimeHost::Current().frameSerial();
  const uint64_t id = e->id;
  entries_.push_back(std::move(e));
  RunOnce(entries_.size() - 1);
  Sweep();
  return IsRunning(id) ? TaskHandle{id} : TaskHandle{};
}

// Task(child) hands the frame over to Start. currentOwner_ is the awaiting task's owner here,
// because RunOnce set it before resuming that task.
uint64_t TaskRunner::StartChild(Task::Handle child) {
  return Start(Task(child), currentOwner_).id;
}

void TaskRunner::Stop(uint64_t id) {
  for (auto& e : entries_)
    if (e->id == id) {
      e->stopped = true;
      // A child being awaited stops with its parent.
      if (e->handle && e->handle.promise().wait.kind == TaskWait::Kind::Child)
        Stop(e->handle.promise().wait.child);
    }
  Sweep();
}

void TaskRunner::StopOwned(ObjectId owner) {
  for (auto& e : entries_)
    if (e->owner == owner) e->stopped = true;
  Sweep();
}

void TaskRunner::StopAll() {
  for (auto& e : entries_) e->stopped = true;
  Sweep();
}

bool TaskRunner::IsRunning(uint64_t id) const {
  for (auto& e : entries_)
    if (e->id == id) return !e->stopped && e->handle && !e->handle.promise().done;
  return false;
}

size_t TaskRunner::count() const {
  size_t n = 0;
  for (auto& e : entries_) n += !e->stopped;
  return n;
}

bool TaskRunner::Ready(const Entry& e, Phase phase) const {
  if (e.stopped || e.running || !e.handle || e.handle.promise().done) return false;
  const TaskWait& w = e.handle.promise().wait;
  const TimeState& t = TimeHost::Current().time();
  const uint64_t serial = TimeHost::Current().frameSerial();
  switch (w.kind) {
    case TaskWait::Kind::Fixed:
      return phase == Phase::Fixed;
    case TaskWait::Kind::EndOfFrame:
      return phase == Phase::EndOfFrame;
    default:
      break;
  }
  // Timed and polled waits are looked at only in the Update phase, and not in the frame the task
  // started: one started in serial 7 is first considered in serial 8. The fixed-step and
  // end-of-frame waits above skip this test.
  if (phase != Phase::Update || e.createdSerial >= serial) return false;
  switch (w.kind) {
    case TaskWait::Kind::None:
    case TaskWait::Kind::NextFrame:
      return true;
    case TaskWait::Kind::Scaled:
      return t.time + 1e-9 >= w.until;
    case TaskWait::Kind::Real:
      return t.unscaledTime + 1e-9 >= w.until;
    case TaskWait::Kind::Predicate:
      return !w.ready || w.ready();
    case TaskWait::Kind::Child:
      // The child was added after its parent and is visited later in a pass, so a child that ends
      // in this pass lets the parent go on in the next.
      return !IsRunning(w.child);
    default:
      return false;
  }
}

void TaskRunner::RunOnce(size_t index) {
  Entry* e = entries_[index].get();
  if (e->owner.valid() && !Object::Resolve(e->owner)) {
    e->stopped = true;
    return;
  }
  e->running = true;
  e->handle.promise().wait = {};
  // Saved because a task may start others from inside resume(); each nested run puts back the
  // owner of the one around it.
  const ObjectId outer = currentOwner_;
  currentOwner_ = e->owner;
  ++depth_;
  e->handle.resume();
  --depth_;
  currentOwner_ = outer;
  e = nullptr;
  // The entry may have moved if the task started others; find it again by position.
  Entry* self = entries_[index].get();
  self->running = false;
  if (self->handle.promise().done) self->stopped = true;
}

void TaskRunner::Resume(Phase phase) {
  // Tasks started during this pass wait for a later one; their entries lie past `n`.
  const size_t n = entries_.size();
  for (size_t i = 0; i < n; ++i)
    if (Ready(*entries_[i], phase)) {
      // A fixed-step or end-of-frame resume must not count as created "this frame".
      RunOnce(i);
    }
  Sweep();
}

void TaskRunner::Sweep() {
  if (depth_ > 0) return;  // a task is executing; its frame must stay alive
  std::vector<Task::Handle> dead;
  std::erase_if(entries_, [&dead](const std::unique_ptr<Entry>& e) {
    if (!e->stopped || e->running) return false;
    if (e->handle) dead.push_back(e->handle);
    return true;
  });
  // Destroying a frame runs destructors that may stop other tasks; do it after the erase.
  for (auto h : dead) h.destroy();
}

}  // namespace engine
