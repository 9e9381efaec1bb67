// Object_Exp: an exp orb. A maze orb (`auto_` set) draws its value from its
// stage when it starts; the stage box's orb ("Map/Exp2") gets its value through
// setting. Taken by the local player, the orb rides over the taker and counts
// its value into the profile, two exp per fixed step after a short delay, with
// a sound at every multiple of 7; a copy touched by another client's player is
// simply dropped here (that client pays its own player). The idle animations
// run only near the camera's target.
#pragma once

#include <array>

#include "match/world/WorldObject.h"

namespace ui {
class Label;
}

class Object_Exp : public WorldObject {
 public:
  // Value range [low, high) of a maze orb by stage 1..8.
  struct Range {
    int low, high;
  };
  static constexpr std::array<Range, 8> kStageValue{
      {{5, 9}, {8, 13}, {10, 17}, {12, 20}, {17, 26}, {20, 31}, {26, 37}, {30, 40}}};
  static constexpr float kRideHeight = 1.5f;
  static constexpr float kRideBehind = 0.4f;

  bool get = false;                     // taken
  float time = 0.7f;                    // delay between taking and the first payment
  const eng::AudioClip* AC1 = nullptr;  // pickup sound
  const eng::AudioClip* AC2 = nullptr;  // payout sound
  eng::Ref<eng::AudioSource> AS;
  eng::Ref<eng::GameObject> player;  // the taker
  int exp = 0;                       // exp still to pay
  eng::Ref<eng::TextMesh> tm;        // shows the value
  bool auto_ = false;                // maze orb: draws its value by stage (template setting)
  eng::Ref<eng::TweenRotation> TR;   // idle turning
  eng::Ref<eng::TweenPosition> TP;   // idle bobbing

  void onStart() override;
  void onTriggerEnter(eng::Collider& other) override;

  // The stage (1..8) of a depth, by the maze's gate points: beyond the z of gate
  // point k is stage k + 2; exactly at a gate point counts as the lower stage.
  static int StageAt(float z);

  // Gives the orb its value and starts the animation culling.
  void setting(int ex);
  // Each second: the idle animations on while near, off while far.
  void CullByDistance();
  // The payout while taken (no distance rule).
  eng::Routine MainLoop() override;

  ENG_METHODS_EXTENDING(Object_Exp, WorldObject, ENG_METHOD(setting), ENG_METHOD(CullByDistance))

 private:
  void Pay();
};
