// The on-screen joystick of the touch controls.
//
// A stick drawn at its object (UI space, under a ui::Root). It is held by a touch
// (or the mouse, touch 0) that begins on its touch area and follows that finger,
// by the arrow keys / WASD on a desktop (not while a text input has the focus),
// or from code (setAxis). While it is held outside its dead zone it reports its
// direction on every fixed step through onMove (a Vec2 of length at most 1, x
// right, y up), so movement per second is the same at any frame rate; when it
// stops (let go, or back inside the dead zone, or hidden) it reports onMoveEnd
// once. A touch beats code, and code beats the keys.
#pragma once

#include <vector>

#include "platform/engine/engine.h"
#include "platform/ui/ui.h"

namespace input {

class Joystick : public ui::Widget {
 public:
  Joystick() { size = {180, 180}; }
  float radius = 90;      // UI pixels the knob can travel
  float deadZone = 0.1f;  // fraction of the radius ignored
  bool keyboard = true;   // arrow keys and WASD drive it too

  std::vector<ui::Binding> onMove;     // methods taking one Vec2
  std::vector<ui::Binding> onMoveEnd;  // methods taking nothing

  // The direction now (zero when idle), length at most 1.
  eng::Vec2 axis() const { return axis_; }
  bool held() const { return held_; }
  // Moving: held outside the dead zone (onMove fires each fixed step).
  bool moving() const { return moving_; }
  // Where the knob is drawn, relative to the stick's centre, in UI pixels.
  eng::Vec2 knobOffset() const { return axis_ * radius; }
  // Drives the stick from code (tests, autopilots); a zero vector lets it go.
  void setAxis(eng::Vec2 v);

  void onCreate() override;  // adds a touch area of the stick's size when there is none
  void onUpdate() override;
  void onFixedUpdate() override;
  void onDisable() override;

  void touchBegan(int id, eng::Vec2 uiPos) override;
  void touchMoved(int id, eng::Vec2 uiPos) override;
  void touchEnded(int id, eng::Vec2 uiPos, bool over) override;
  bool takesDrag() const override { return true; }

 private:
  void refresh();
  eng::Vec2 keyAxis() const;

  eng::Vec2 axis_{};
  eng::Vec2 scripted_{};
  eng::Vec2 touchAxis_{};
  bool held_ = false;
  bool moving_ = false;
  bool scriptedHeld_ = false;
  int touchId_ = -1;
  bool touchHeld_ = false;
  eng::Ref<ui::TouchArea> ownArea_;  // made by onCreate; follows size
};

}  // namespace input
