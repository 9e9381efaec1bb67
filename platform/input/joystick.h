// The on-screen joystick of the touch controls.
//
// A stick drawn at its object (UI space). While a touch (or the mouse) drags it,
// or the arrow keys / WASD are held, it reports its direction on every fixed
// step through onMove (a Vec2 of length at most 1, x right, y up); when it is
// let go it reports onMoveEnd once. Movement per second is therefore the same at
// any frame rate.
#pragma once

#include <vector>

#include "platform/engine/engine.h"
#include "platform/ui/ui.h"

namespace input {

class Joystick : public ui::Widget {
 public:
  float radius = 90;      // UI pixels the knob can travel
  float deadZone = 0.1f;  // fraction of the radius ignored
  bool keyboard = true;   // arrow keys and WASD drive it too

  std::vector<ui::Binding> onMove;     // methods taking one Vec2
  std::vector<ui::Binding> onMoveEnd;  // methods taking nothing

  // The direction now (zero when idle).
  eng::Vec2 axis() const { return axis_; }
  bool held() const { return held_; }
  // Drives the stick from code (tests, autopilots); a zero vector lets it go.
  void setAxis(eng::Vec2 v);

  void onUpdate() override;
  void onFixedUpdate() override;

 private:
  eng::Vec2 axis_{};
  eng::Vec2 scripted_{};
  bool held_ = false;
  bool scriptedHeld_ = false;
  int touchId_ = -1;
};

}  // namespace input
