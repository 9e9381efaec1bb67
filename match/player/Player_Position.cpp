/*
 * SerializeView serves both directions of the stream: when writing it sends the transform, when
 * reading it only stores targets. onFixedUpdate then eases the transform toward those targets on
 * copies that are not Mine, so after a late or dropped record a copy just finishes its way to the
 * last good one. The writes and reads must keep the same order and types.
 */
#include "match/player/Player_Position.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "match/player/Player_Controller.h"

namespace tarvolune {

float Player_Position::Round2(float v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(v));
  return std::strtof(text, nullptr);
}

// The cast cuts 359.9 to 359; a result outside 0..359, such as 360, is sent as 0.
int Player_Position::Heading(const eng::Quat& rotation) {
  const int h = static_cast<int>(rotation.eulerAngles().y);
  return h >= 0 && h < 360 ? h : 0;
}

void Player_Position::onStart() {
  // A new remote copy stays where and as large as it was made until the first
  // record arrives.
  m_NetworkPosition = transform().position();
  scale = transform().localScale().x;
}

void Player_Position::SerializeView(net::Stream& stream, const net::MessageInfo& info) {
  if (stream.isWriting()) {
    const eng::Vec3 p = transform().position();
    stream.write(Round2(p.x));
    stream.write(Round2(p.y));
    stream.write(Round2(p.z));
    stream.write(Heading(transform().rotation()));
    stream.write(Round2(transform().localScale().x));
    m_NetworkPosition = p;
    return;
  }
  const auto x = stream.read<float>();
  const auto y = stream.read<float>();
  const auto z = stream.read<float>();
  const auto heading = stream.read<int>();
  const auto s = stream.read<float>();
  const bool complete = x && y && z && heading && s;
  if (!complete || !std::isfinite(*x) || !std::isfinite(*y) || !std::isfinite(*z) ||
      !Player_Controller::ValidScale(*s)) {
    // Logged once and then every 100th time: a bad peer streams ten records a second.
    if (dropped_++ % 100 == 0)
      eng::logWarning(eng::cat("player position: dropped a ", complete ? "out-of-range" : "malformed",
                               " stream record from actor ", info.senderActor, " (", dropped_, " so far)"));
    // Nothing has been stored yet, so the last accepted targets stay in force.
    return;
  }
  m_NetworkPosition = {*x, *y, *z};
  recivey = static_cast<float>(*heading);
  scale = *s;
}

void Player_Position::onFixedUpdate() {
  if (!PC || PC->Mine) return;
  const float dt = eng::Time::fixedDeltaTime();
  eng::Transform& t = transform();

  // SerializeView fills only the vertical angle. With a 0.02 s step the turn is at most 10
  // degrees.
  t.setRotation(
      eng::rotateTowards(t.rotation(), eng::Quat::euler(recivex, recivey, recivez), kTurnSpeed * dt));

  const eng::Vec3 sc = t.localScale();
  if (scale != sc.x) t.setLocalScale(eng::moveTowards(sc, {scale, scale, scale}, kScaleSpeed * dt));

  const eng::Vec3 p = t.position();
  if (m_NetworkPosition != p) {
    const float d = eng::distance(p, m_NetworkPosition);
    // The step grows with the gap: at 0.02 s and rate 10, a gap of 2 shrinks by 0.4. Below 0.15
    // the minimum gives 0.03, so the copy arrives instead of creeping ever closer.
    t.setPosition(eng::moveTowards(p, m_NetworkPosition, std::max(d, kMinStep) * dt * sendRateOnSerialize));
    if (d > kJumpDistance) t.setPosition(m_NetworkPosition);
  }
}

}  // namespace tarvolune
