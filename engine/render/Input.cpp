/*
 * Turns queued window events into a per-frame snapshot of mouse, touch, key and text state. The
 * Queue calls only append to one list, and nothing a getter returns changes until BeginFrame
 * replays that list in arrival order. All of it lives in a single static state tied to the current
 * engine and its frame count, so BeginFrame has to run before a frame's input is read.
 */
#include "engine/render/Input.h"

#include "engine/core/Engine.h"

#include <algorithm>
#include <map>

namespace engine {
namespace {
// One queue entry; kind decides which of the other fields count, and the rest keep defaults.
struct Event {
  enum Kind { Pointer, KeyEv, Text, Quit } kind;
  PointerInput pointer;
  Key key = Key::Other;
  bool down = false;
  std::string text;
};

struct State {
  const Engine* engine = nullptr;
  // The largest value, so the first BeginFrame acts even without a current engine, when the frame
  // number is 0.
  uint64_t frame = ~uint64_t(0);
  std::vector<Event> queued;
  std::vector<PointerInput> events;
  glm::vec2 mouse{0};
  bool mouseDown = false, mouseWasDown = false, mousePressed = false, mouseReleased = false;
  std::map<int, Touch> touches;
  // Indexed by Key, so Other must stay the last enumerator for the arrays to cover every key.
  bool keys[int(Key::Other) + 1] = {};
  bool keysDown[int(Key::Other) + 1] = {};
  bool keysUp[int(Key::Other) + 1] = {};
  std::string text;
  bool quit = false;
};
State& S() {
  static State s;
  return s;
}
}  // namespace

void Input::Reset() {
  State& s = S();
  s = State{};
}

void Input::BeginFrame() {
  State& s = S();
  Engine* e = Engine::HasCurrent() ? &Engine::Current() : nullptr;
  const uint64_t frame = e ? uint64_t(e->time().frameCount) : 0;
  if (e != s.engine) {
    // A new engine starts with a clean slate but keeps what was queued for it.
    auto queued = std::move(s.queued);
    s = State{};
    s.queued = std::move(queued);
    s.engine = e;
  } else if (frame == s.frame) {
    return;
  }
  s.frame = frame;
  s.events.clear();
  s.text.clear();
  s.mousePressed = s.mouseReleased = false;
  std::fill(std::begin(s.keysDown), std::end(s.keysDown), false);
  std::fill(std::begin(s.keysUp), std::end(s.keysUp), false);
  // Lifted touches go one frame late, so a finger that ended stays readable for a frame with down
  // false.
  std::erase_if(s.touches, [](auto& kv) { return !kv.second.down; });
  for (Event& ev : s.queued) {
    switch (ev.kind) {
      case Event::Pointer: {
        const PointerInput& p = ev.pointer;
        s.events.push_back(p);
        if (p.pointerId < 0) {
          s.mouse = p.position;
          // Down and up in the same frame leave mouseDown false but both mousePressed and
          // mouseReleased true, so a quick click is not lost.
          if (p.type == PointerEventType::Down) s.mouseDown = true, s.mousePressed = true;
          if (p.type == PointerEventType::Up || p.type == PointerEventType::Cancel)
            s.mouseDown = false, s.mouseReleased = true;
        } else {
          Touch& t = s.touches[p.pointerId];
          t.fingerId = p.pointerId;
          t.position = p.position;
          t.down = p.type == PointerEventType::Down || p.type == PointerEventType::Move;
        }
        break;
      }
      case Event::KeyEv: {
        const int k = int(ev.key);
        // Only a change of state counts as an edge: a repeated down for a held key does not set
        // keysDown again.
        if (ev.down && !s.keys[k]) s.keysDown[k] = true;
        if (!ev.down && s.keys[k]) s.keysUp[k] = true;
        s.keys[k] = ev.down;
        break;
      }
      case Event::Text: s.text += ev.text; break;
      // Stays set across frames until Reset or a change of engine.
      case Event::Quit: s.quit = true; break;
    }
  }
  s.queued.clear();
}

const std::vector<PointerInput>& Input::pointerEvents() { return S().events; }
glm::vec2 Input::mousePosition() { return S().mouse; }
bool Input::GetMouseButton(int b) { return b == 0 && S().mouseDown; }
bool Input::GetMouseButtonDown(int b) { return b == 0 && S().mousePressed; }
bool Input::GetMouseButtonUp(int b) { return b == 0 && S().mouseReleased; }
int Input::touchCount() { return int(S().touches.size()); }
// The index is a position in finger id order, not an id: with fingers 3 and 5, index 1 gives
// finger 5. Out of range gives a default Touch that is not down.
Touch Input::GetTouch(int index) {
  int i = 0;
  for (auto& [id, t] : S().touches)
    if (i++ == index) return t;
  return {};
}
bool Input::GetKey(Key k) { return S().keys[int(k)]; }
bool Input::GetKeyDown(Key k) { return S().keysDown[int(k)]; }
bool Input::GetKeyUp(Key k) { return S().keysUp[int(k)]; }
const std::string& Input::inputString() { return S().text; }
bool Input::quitRequested() { return S().quit; }

void Input::QueuePointer(PointerEventType type, int pointerId, glm::vec2 position) {
  Event e{Event::Pointer, {type, pointerId, position}, Key::Other, false, {}};
  S().queued.push_back(std::move(e));
}
void Input::QueueKey(Key k, bool down) {
  Event e{Event::KeyEv, {}, k, down, {}};
  S().queued.push_back(std::move(e));
}
void Input::QueueText(const std::string& utf8) {
  Event e{Event::Text, {}, Key::Other, false, utf8};
  S().queued.push_back(std::move(e));
}
void Input::QueueQuit() { S().queued.push_back(Event{Event::Quit, {}, Key::Other, false, {}}); }
size_t Input::pendingCount() { return S().queued.size(); }

}  // namespace engine
