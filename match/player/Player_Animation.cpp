#include "match/player/Player_Animation.h"

#include <algorithm>
#include <cmath>

#include "match/player/Player_Controller.h"
#include "match/player/Player_Position.h"
#include "match/world/WorldObject.h"
#include "platform/net/net.h"

namespace {

// The figure's height in world units (the rig is one unit tall).
float FigureHeight(const eng::Transform& t) {
  return std::max(0.01f, std::fabs(t.localScale().y));
}

}  // namespace

void Player_Animation::onFixedUpdate() {
  if (!PC || !ani) return;
  const float dt = eng::Time::fixedDeltaTime();
  if (!PC->Mine) {
    FollowMotion(dt);
    return;
  }
  // The joystick moves the owner once per fixed step by the move speed.
  float pace = 0;
  if (ani->getFloat("Speed") > 0.5f)
    pace = (PC->move_speed + PC->add_move_speed) / dt / FigureHeight(transform());
  ani->setFloat(kMoveSpeed, std::clamp(pace, 0.0f, kMaxMoveSpeed));
}

void Player_Animation::FollowMotion(float dt) {
  const eng::Vec3 p = transform().position();
  if (measured_) {
    const eng::Vec3 d = p - last_;
    // A copy put straight at a far target (a warp, a spawn) did not run there.
    if (d.length() <= tarvolune::Player_Position::kJumpDistance) {
      const float k = std::min(1.0f, dt / kSmoothing);
      ground_ += (std::hypot(d.x, d.z) / dt - ground_) * k;
      rise_ += (d.y / dt - rise_) * k;
    }
  }
  last_ = p;
  measured_ = true;

  const float pace = ground_ / FigureHeight(transform());
  bool running = ani->getFloat("Speed") > 0.5f;
  if (running ? pace < kRunStops : pace > kRunStarts) running = !running;
  ani->setFloat("Speed", running ? 1.0f : 0.0f);
  ani->setFloat(kMoveSpeed, running ? std::min(pace, kMaxMoveSpeed) : 0.0f);
  bool jumping = ani->getBool("Jump");
  if (jumping ? rise_ < kJumpEnds : rise_ > kJumpStarts) jumping = !jumping;
  ani->setBool("Jump", jumping);
}

void Player_Animation::ShowReportedHit(const std::string& victim) {
  // Only the victim's own client reports, with its own player's name: the
  // server stamps the sender, so no client makes another's player flinch.
  Player_Controller* pc = WorldObject::ActorPlayerNamed(net::currentMessage().senderActor, victim);
  // The owner's copy shows its own damage, as it takes it.
  if (!pc || pc->Mine || !pc->ani) return;
  pc->ani->setBool("Hit", true);
}
