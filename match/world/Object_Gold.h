// Object_Gold: a coin. Maze coins lie in the maze on every client; whoever
// touches one first on a client takes it there (it flies over the taker,
// shrinking and spinning, then goes), and only the taker's own client pays.
// Reward coins ("Map/Gold2", `two` set) are placed at the local player by the
// stage box and the hit rewards, pay at once through Set and are parked in the
// coin pool GameManager.Gold2 after their flight, for the next payment. A
// parked coin has its trigger off (the parked coins lie at one point and would
// touch each other in every step), and the pool keeps at most kMaxPooled: a
// coin back from its flight to a full pool goes, so a long stay in a room with
// many hit rewards costs no more than a short one.
#pragma once

#include "match/world/WorldObject.h"

class Object_Gold : public WorldObject {
 public:
  static constexpr eng::Vec3 kParked{-50, -5, -50};  // where a pooled coin waits
  static constexpr float kRise = 1.5f;               // height gained per second of flight
  static constexpr float kShrink = 0.95f;            // scale kept per step of flight
  static constexpr float kSetFlight = 0.7f;          // flight of a coin given by Set
  // Parked coins kept for reuse: more than fly at once from the largest reward
  // box (a coin every 0.03 s, each flying 0.7 s) with hit rewards besides.
  static constexpr int kMaxPooled = 64;

  bool get = false;                  // taken
  bool two = false;                  // pooled reward coin (template setting)
  float time = 0.5f;                 // flight time left
  eng::Vec3 v{0, 3, 0};              // spin per fixed step while waiting, degrees
  eng::Vec3 v2{0, 20, 0};            // spin per fixed step while flying
  float u = 1.5f;                    // height of the flying coin over the taker
  eng::Ref<eng::GameObject> player;  // the taker
  eng::Ref<eng::AudioSource> AS;     // pickup sound played by Set

  Object_Gold() {
    farWait = 0.1f;
    stepAfterFar = true;
  }

  void onCreate() override;
  void onStart() override;
  void onTriggerEnter(eng::Collider& other) override;

  // Makes this a reward coin flying over p and pays 1 gold at once (a double-gold
  // passive does not apply).
  void Set(eng::Transform* p);

 protected:
  bool NearStep() override;

 private:
  void SetTrigger(bool on);
};
