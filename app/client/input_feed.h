// SDL's events into the world's eng::InputState.
//
// Touches: every finger is a touch with its own id (from 1 up); the mouse is
// touch 0 while a button is held. A touch is reported Began in the frame it
// went down, Moved or Stationary while it stays, and Ended once, in the frame
// after it went up (so that a tap shorter than a frame is still seen). Keys are
// held by name ("left", "right", "up", "down", "a" ... "z", "space", ...), and
// each press (with the system's key repeat) is reported once in keysPressed.
// The wheel's steps add up until the next frame; the pointer is where the
// mouse was last seen over the window. While a text input has the focus, typed
// text goes to it and letter keys do not count as held or pressed, so typing a
// chat line does not steer the player.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/engine/input.h"

namespace client {

// The key name of a scancode ("" for keys the game never asks for).
std::string keyName(SDL_Scancode sc);

class InputFeed {
 public:
  // Takes one SDL event. Returns false for a quit request.
  bool handle(const SDL_Event& e);
  // Writes the frame's state: screen size in pixels and the scale from window
  // coordinates (mouse) to pixels.
  void apply(eng::InputState& input, eng::Vec2 screenSize, float pixelScale);
  // Whether typed text should go to a focused input (SDL text input on).
  void setTextFocus(bool focused);
  bool textFocus() const { return textFocus_; }

  // Touch bookkeeping that tests drive directly (positions in pixels).
  void touchDown(int id, eng::Vec2 pos);
  void touchMove(int id, eng::Vec2 pos);
  void touchUp(int id, eng::Vec2 pos);
  // The mouse wheel turned by steps (y > 0 away from the user) with the
  // pointer at pos (pixels).
  void wheel(eng::Vec2 steps, eng::Vec2 pos);

 private:
  struct Track {
    int id;
    eng::Vec2 pos;
    bool began = true;   // not yet reported
    bool moved = false;  // moved since the last report
    bool up = false;     // released; reported Ended next
  };
  Track* find(int id);
  int fingerId(SDL_FingerID f);

  std::vector<Track> tracks_;
  std::vector<std::pair<SDL_FingerID, int>> fingers_;
  int nextFinger_ = 1;
  std::vector<std::string> held_;
  std::vector<std::string> pressed_;
  eng::Vec2 wheel_{};
  bool hasPointer_ = false;
  eng::Vec2 pointer_{};
  std::string text_;
  bool enter_ = false, backspace_ = false;
  bool textFocus_ = false;
  float pixelScale_ = 1;
  eng::Vec2 screen_{1280, 720};
};

}  // namespace client
