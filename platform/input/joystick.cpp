/*
 * Merges three inputs (touch, code and keys) into one axis and one held flag. The touch callbacks
 * and setAxis each store their own input and call refresh, which takes the first active source;
 * the two update callbacks call it again so that key changes are noticed. Only onFixedUpdate
 * compares the axis with the dead zone and fires onMove. The moving_ flag pairs each run of moves
 * with one onMoveEnd, sent from there or from onDisable.
 */
#include "platform/input/joystick.h"

#include <cmath>

namespace input {

namespace {

// Keeps a direction finite and no longer than 1.
eng::Vec2 limit(eng::Vec2 v) {
  // A NaN or infinite component gives the zero vector; (3, 4) has length 5 and comes back as (0.6,
  // 0.8).
  if (!std::isfinite(v.x) || !std::isfinite(v.y)) return {};
  float l = v.length();
  return l > 1.0f ? v / l : v;
}

}  // namespace

void Joystick::onCreate() {
  if (!getComponent<ui::TouchArea>()) {
    auto* area = gameObject().addComponent<ui::TouchArea>();
    area->size = size;
    ownArea_ = area;
  }
}

void Joystick::setAxis(eng::Vec2 v) {
  scripted_ = limit(v);
  scriptedHeld_ = scripted_.x != 0 || scripted_.y != 0;
  refresh();
}

eng::Vec2 Joystick::keyAxis() const {
  if (!keyboard || ui::focusedInput()) return {};
  const eng::InputState& in = world().input();
  eng::Vec2 v{};
  if (in.keyDown("left") || in.keyDown("a")) v.x -= 1;
  if (in.keyDown("right") || in.keyDown("d")) v.x += 1;
  if (in.keyDown("up") || in.keyDown("w")) v.y += 1;
  if (in.keyDown("down") || in.keyDown("s")) v.y -= 1;
  // Right and up together give about (0.71, 0.71), so a diagonal is no faster than a straight
  // push.
  return v.normalized();
}

void Joystick::refresh() {
  if (touchHeld_) {
    axis_ = touchAxis_;
    held_ = true;
  } else if (scriptedHeld_) {
    axis_ = scripted_;
    held_ = true;
  } else {
    axis_ = keyAxis();
    held_ = axis_.x != 0 || axis_.y != 0;
  }
}

void Joystick::onUpdate() {
  if (auto* area = ownArea_.get()) area->size = size;
  refresh();
}

void Joystick::onFixedUpdate() {
  refresh();
  bool outside = held_ && axis_.length() > deadZone;
  if (outside) {
    moving_ = true;
    ui::fire(onMove, axis_);
  } else if (moving_) {
    moving_ = false;
    ui::fire(onMoveEnd);
  }
}

void Joystick::onDisable() {
  touchHeld_ = false;
  touchId_ = -1;
  scriptedHeld_ = false;
  scripted_ = {};
  axis_ = {};
  held_ = false;
  if (moving_) {
    moving_ = false;
    ui::fire(onMoveEnd);
  }
}

void Joystick::touchBegan(int id, eng::Vec2 uiPos) {
  if (touchHeld_) return;  // the first finger keeps the stick
  touchHeld_ = true;
  touchId_ = id;
  touchMoved(id, uiPos);
}

void Joystick::touchMoved(int id, eng::Vec2 uiPos) {
  if (!touchHeld_ || id != touchId_) return;
  float r = radius * std::fabs(ui::uiScale(gameObject()).x);
  // With a zero radius or scale the division below has no meaning, so the axis keeps its last
  // value.
  if (r <= 0) return;
  touchAxis_ = limit((uiPos - ui::uiPosition(gameObject())) / r);
  refresh();
}

void Joystick::touchEnded(int id, eng::Vec2, bool) {
  if (!touchHeld_ || id != touchId_) return;
  touchHeld_ = false;
  touchId_ = -1;
  touchAxis_ = {};
  refresh();
}

}  // namespace input
