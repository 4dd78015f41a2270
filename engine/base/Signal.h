#pragma once
// A list of callbacks that can be connected and disconnected by id. Emitting is safe while
// callbacks connect or disconnect others: the ones connected during an emit run next time.
#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class Signal {
 public:
  using Fn = std::function<void(Args...)>;

  int Connect(Fn fn) {
    slots_.push_back({++lastId_, std::move(fn)});
    return lastId_;
  }
  void Disconnect(int id) {
    for (auto& s : slots_)
      if (s.id == id) s.fn = nullptr;
  }
  void DisconnectAll() {
    for (auto& s : slots_) s.fn = nullptr;
  }
  void Emit(Args... args) {
    const size_t n = slots_.size();
    for (size_t i = 0; i < n; ++i)
      if (slots_[i].fn) {
        auto fn = slots_[i].fn;  // a callback may disconnect itself
        fn(args...);
      }
    std::erase_if(slots_, [](const Slot& s) { return !s.fn; });
  }

 private:
  struct Slot {
    int id;
    Fn fn;
  };
  std::vector<Slot> slots_;
  int lastId_ = 0;
};

}  // namespace engine
