// The player object's position stream. The owner's copy writes its position,
// heading and scale into the stream at the multiplayer client's send rate; the
// other copies read the last record and, each fixed step, move smoothly toward
// it (a gap of more than 6 units is closed at once).
//
// Stream record, in this order:
//   float  position x, rounded to 2 decimal places
//   float  position y, rounded to 2 decimal places
//   float  position z, rounded to 2 decimal places
//   int    heading: the Euler angle about the vertical axis in degrees (0..359),
//          truncated toward zero
//   float  scale on the x axis, rounded to 2 decimal places
// The record comes from another client: one with a missing or mistyped value,
// a position that is not a finite number or a scale that is not a finite
// number within Player_Controller::kMaxScale, is logged and dropped.
#pragma once

#include "platform/engine/engine.h"
#include "platform/net/net.h"

class Player_Controller;

namespace tarvolune {

class Player_Position : public eng::Component, public net::StreamObserver {
 public:
  static constexpr float kTurnSpeed = 500.0f;   // degrees per second
  static constexpr float kScaleSpeed = 50.0f;   // scale units per second
  static constexpr float kMinStep = 0.15f;      // distance per update interval, at least
  static constexpr float kJumpDistance = 6.0f;  // farther than this: jump to the target

  eng::Ref<Player_Controller> PC;
  eng::Vec3 m_NetworkPosition{};
  float recivex = 0, recivey = 0, recivez = 0;
  float scale = 1;
  float sendRateOnSerialize = 10;

  void SerializeView(net::Stream& stream, const net::MessageInfo& info);
  void serializeView(net::Stream& stream, const net::MessageInfo& info) override {
    SerializeView(stream, info);
  }

  // The value rounded to 2 decimal places, through its two-decimal text.
  static float Round2(float v);
  // The heading the stream carries for a rotation.
  static int Heading(const eng::Quat& rotation);

  void onStart() override;
  void onFixedUpdate() override;

 private:
  int dropped_ = 0;
};

}  // namespace tarvolune
