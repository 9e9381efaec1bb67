// Feeds a player object's animator with what its copy knows, so that every
// copy shows its player run, jump, flinch and fall (the clips and the states
// are scene data, scene/character_clips.cpp).
//
// The owner's copy: the game itself sets "Speed" (the joystick), "Jump" (the
// jump skill), "Hit" (damage) and "Alive" (death); this adds "MoveSpeed", the
// figure's speed in its own heights per second while "Speed" is set, worked
// out from the move speed (move_speed + add_move_speed per joystick step), so
// that the run's pace follows it.
//
// A remote copy: the position stream carries no animator parameter, so
//   - "Speed" and "MoveSpeed" come from the copy's own smoothed motion over
//     the ground, "Jump" from its smoothed rise (the jump skill lifts the owner
//     by 5 units a second, faster than anything else raises a player);
//   - "Hit" from the hit reports, the remote calls a victim's client sends to
//     every client with its own player's name ("Hitting" on the attacker's
//     player, "HittingPlayer", "HittingPlayer2", "HittingPlayer3" on a cast
//     hazard). A report says nothing more, so a copy also flinches for a hit
//     its player's shield took or for a root or poison, and a hit of a maze
//     hazard, which reports to nobody, shows on the owner's screen only;
//   - "Alive" stays set: no message tells other clients of a death (the owner
//     removes the object about 4 s after it), so a remote copy never falls.
#pragma once

#include <string>

#include "platform/engine/engine.h"

class Player_Controller;

class Player_Animation : public eng::Component {
 public:
  // The float parameter the run plays by, and the least of it that runs.
  static constexpr const char* kMoveSpeed = "MoveSpeed";
  static constexpr float kMinRunSpeed = 0.2f;
  // Ground one run cycle (a stride of each leg) covers, in the figure's heights.
  static constexpr float kStride = 1.2f;
  // Above this the legs would only blur (an ant-sized player, a sprint).
  static constexpr float kMaxMoveSpeed = 8.0f;
  // Remote copies: speeds in the figure's heights per second over the ground
  // at which it starts and stops running, rises in units per second at which
  // the jump starts and ends, and how quickly the measured motion is followed.
  static constexpr float kRunStarts = 0.5f, kRunStops = 0.25f;
  static constexpr float kJumpStarts = 2.0f, kJumpEnds = 1.0f;
  static constexpr float kSmoothing = 0.12f;  // seconds

  eng::Ref<Player_Controller> PC;
  eng::Ref<eng::Animator> ani;

  void onFixedUpdate() override;

  // In the handler of a hit report naming `victim`: the reporting client's own
  // player, seen here as a remote copy, flinches.
  static void ShowReportedHit(const std::string& victim);

 private:
  void FollowMotion(float dt);

  bool measured_ = false;
  eng::Vec3 last_{};
  float ground_ = 0, rise_ = 0;  // smoothed speeds, units per second
};
