// Spikes.
//
// Object_Spike: one spike of a spike holder (the maze spike object, or the
// group "Map/Player_Spike" that the iron-thorn skill casts). Each spike sinks
// one unit into the floor, rests for its own pause (drawn when it starts),
// thrusts up again three times as fast with a sound, and rests half its pause at
// the top; its stinging trigger is switched on each time it reaches the top. It
// works only while the camera's target is near (the distance rule). A spike that
// touches another spike within 3 s of its start removes its whole holder: the
// caster's client over the network, any other client its own copy.
//
// Object_Spike_RPC: on the cast group's holder, the receiver of the reward call
// "HittingPlayer3" with which a hit is paid to the caster.
//
// Object_Rotate_Spike: a spike of a rotating spike block; it hurts the local
// player on contact, with no reward.
//
// The prickle-friend passive protects from all of them.
#pragma once

#include "match/world/WorldObject.h"

class Object_Spike : public WorldObject {
 public:
  static constexpr float kDepth = 1.0f;        // how far the spike sinks
  static constexpr float kSinkSpeed = 1.0f;    // units per second
  static constexpr float kThrustSpeed = 3.0f;  // units per second
  static constexpr float kTopMargin = 0.05f;   // the thrust ends this far above the rest height
  static constexpr float kMinPause = 0.2f;     // the pause at the bottom, drawn per spike
  static constexpr float kMaxPause = 1.25f;
  static constexpr float kOverlapWindow = 3.0f;  // seconds in which an overlap removes the holder

  float oPosY = 0;                // rest height: the y at start
  bool down = false;              // at or rising from the bottom
  bool wait = false;              // pausing
  float waittime = 0;             // pause left
  float waittime2 = 0;            // this spike's pause length
  eng::Ref<eng::BoxCollider> BC;  // the stinging trigger
  eng::Ref<net::NetworkView> pv;  // the holder's view (cast spike); null for a maze spike
  bool check = false;             // the overlap removal is over
  bool rote = false;              // near in this step
  eng::Ref<eng::AudioSource> AS;  // the thrust's sound

  Object_Spike() {
    farWait = 1.0f;
    stepAfterFar = true;
  }

  void onCreate() override;
  void onStart() override;
  void onTriggerEnter(eng::Collider& other) override;

  // Ends the overlap removal (3 s after the start).
  void EnableOverlapCheck();

  ENG_METHODS_EXTENDING(Object_Spike, WorldObject, ENG_METHOD(EnableOverlapCheck))

 protected:
  bool NearStep() override;

 private:
  void RemoveHolder();
};

class Object_Spike_RPC : public eng::Component {
 public:
  eng::Ref<net::NetworkView> pv;  // the holder's view, taken when first needed

  // "HittingPlayer3" (victim's name): the caster's copy pays him for a hit,
  // after the frame's check of the call.
  void HittingPlayer3(const std::string& victim);

  ENG_METHODS(Object_Spike_RPC, ENG_METHOD(HittingPlayer3))
};

class Object_Rotate_Spike : public eng::Component {
 public:
  void onTriggerEnter(eng::Collider& other) override;
};
