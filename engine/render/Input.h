#pragma once
// Pointer, key and text input of the current frame. The window feeds it from the platform's
// mouse, touch and key events in the input phase of the frame; tests and scripts inject
// events the same way. The mouse is pointer -1 (it acts as a finger), touches are 0, 1, ...
// Positions are screen pixels from the bottom-left corner.
#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace engine {

enum class Key { Escape, Enter, Backspace, Delete, Left, Right, Home, End, Tab, Space, Other };

enum class PointerEventType { Down, Move, Up, Cancel };

struct PointerInput {
  PointerEventType type = PointerEventType::Move;
  int pointerId = -1;
  glm::vec2 position{0};
};

struct Touch {
  int fingerId = 0;
  glm::vec2 position{0};
  bool down = false;
};

class Input {
 public:
  // Starts a frame: queued events become this frame's events and the state moves on.
  // Safe to call from several subsystems; only the first call in a frame acts.
  static void BeginFrame();
  // Forgets all state and queued events (a new engine, a new test).
  static void Reset();

  // This frame's pointer events, in the order they happened.
  static const std::vector<PointerInput>& pointerEvents();
  static glm::vec2 mousePosition();
  static bool GetMouseButton(int button = 0);
  static bool GetMouseButtonDown(int button = 0);
  static bool GetMouseButtonUp(int button = 0);
  static int touchCount();
  static Touch GetTouch(int index);

  static bool GetKey(Key k);
  static bool GetKeyDown(Key k);
  static bool GetKeyUp(Key k);
  // True in the frame the back button (Escape on a desktop) was pressed.
  static bool backButtonPressed() { return GetKeyDown(Key::Escape); }
  // Text typed this frame (UTF-8).
  static const std::string& inputString();
  static bool quitRequested();

  // Queue events for the next frame (the window does this; so do tests and scripts).
  static void QueuePointer(PointerEventType type, int pointerId, glm::vec2 position);
  static void QueueKey(Key k, bool down);
  static void QueueText(const std::string& utf8);
  static void QueueQuit();
  // Events queued and not yet taken by a frame.
  static size_t pendingCount();
};

}  // namespace engine
