// Raw input of one world: touches (the mouse counts as touch 0), keys, the
// mouse wheel and where the mouse points. The windowed client feeds it; tests
// and autopilots may feed it too. The UI layer and the on-screen joystick read it.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/math.h"

namespace eng {

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
  int id = 0;
  Vec2 position;  // screen pixels, origin top-left
  TouchPhase phase = TouchPhase::Began;
};

class InputState {
 public:
  // Touches of the current frame.
  std::vector<Touch> touches;
  // Keys held down, by name ("left", "right", "up", "down", "a", "w", ...).
  std::vector<std::string> keysDown;
  // Keys pressed during the frame, by the same names, once more for each of
  // the system's key repeats while one is held ("escape", "up", "down", ...).
  std::vector<std::string> keysPressed;
  // Text typed during the frame (UTF-8), for focused text inputs.
  std::string textTyped;
  // Submit / erase keys pressed during the frame.
  bool enterPressed = false;
  bool backspacePressed = false;
  // Mouse wheel steps during the frame: y > 0 away from the user, x > 0 right.
  Vec2 wheel{};
  // Where the mouse points (screen pixels), while it is over the window.
  bool hasPointer = false;
  Vec2 pointer{};
  // Screen size in pixels.
  Vec2 screenSize{1280, 720};

  bool keyDown(const std::string& name) const {
    for (const auto& k : keysDown)
      if (k == name) return true;
    return false;
  }
  // How often the key was pressed during the frame.
  int keyPresses(const std::string& name) const {
    int n = 0;
    for (const auto& k : keysPressed) n += k == name;
    return n;
  }
  // Clears the per-frame parts (touches keep what the host feeds).
  void endFrame() {
    textTyped.clear();
    keysPressed.clear();
    wheel = {};
    enterPressed = backspacePressed = false;
  }
};

}  // namespace eng
