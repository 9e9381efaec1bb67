// WorldObject: what the maze's small world objects have in common (coins, exp
// orbs, fires, snakes, spikes, sparks, rollers, clouds, walls, thrown objects).
//
//   - The distance rule: an object works only while the camera's target is
//     near it in depth (-20 < GameManager.PlayerZ - z < 20, both bounds
//     strict); a far object sleeps a real-time wait and tests again, so nothing
//     of it moves, counts or turns while it is far.
//   - The contact rule: of the colliders that enter an object's trigger only
//     those tagged "Player" count, and a hazard acts only on the client that
//     owns the touched player object.
//   - Damage and protection: the hazard's protection flag, then Hit (1), then
//     (cast hazards) the reward call on the hazard's view while the victim lives.
//   - The reward calls "HittingPlayer", "HittingPlayer2", "HittingPlayer3" and
//     the player's "Hitting" pay their receiver an alert and a coin. They come
//     from other clients, so every one is checked first (RewardCallPays): the
//     server-stamped sender must be a player in the room whose own player
//     object carries the victim's name, the local player object must still
//     exist, since the coin is placed at it, and the victim's hits on that
//     hazard pay at most one per hit cool-down (PeerRules).
//
// A subclass with a per-step routine sets farWait, stepAfterFar and nearTick and
// overrides NearStep; MainLoop (started by name) then runs the rule.
#pragma once

#include <string>

#include "platform/engine/engine.h"
#include "platform/net/net.h"

class Player_Controller;

class WorldObject : public eng::Component {
 public:
  static constexpr float kNearRange = 20;  // depth within which objects work
  static constexpr float kRewardAlertSeconds = 3.3f;

  // ---- the distance rule ----
  // An object at depth z is near the camera's target.
  static bool IsNear(float z);
  bool IsNear() const { return IsNear(transform().position().z); }

  // ---- the contact rule ----
  // The player object behind a collider tagged "Player" (the player's own
  // collider or one of its children's); null for anything else.
  static Player_Controller* PlayerOf(const eng::Collider& other);
  // The player object is this client's own (its view is owned here).
  static bool IsLocal(const Player_Controller& pc);
  // The player behind the collider when it is this client's own; null otherwise.
  static Player_Controller* LocalPlayerOf(const eng::Collider& other);

  // ---- damage ----
  // Damage of one contact on the touched player's client. A set protection flag
  // ends it with nothing; otherwise Hit (1), then, when the hazard has a view
  // and the player is still alive, the reward call with the player's name to
  // all on that view. True when the hit was dealt.
  static bool Damage(Player_Controller& pc, bool protectedBy, net::NetworkView* rewardView,
                     const char* rewardCall);

  // ---- rewards ----
  // The player object that `actor` owns (under the player holder) bearing
  // `name`; null when it owns none.
  static Player_Controller* ActorPlayerNamed(int actor, const std::string& name);
  // The shared check of a reward call being handled on the hazard's view (see
  // above): true when it pays. A call that fails it is logged (apart from one
  // that comes after the local player left).
  static bool RewardCallPays(const char* call, const std::string& victim, const net::NetworkView& hazard);
  // The handler of "HittingPlayer", "HittingPlayer2" and "HittingPlayer3" on a
  // copy of a cast hazard with view `view`: only the owner's copy acts, and only
  // on a call that passes the check. A hit on the local player itself shows the
  // alert only when alertOwnHit (the fire) and never pays a coin. On every copy
  // the victim's player flinches (Player_Animation::ShowReportedHit).
  static void HitReward(net::NetworkView* view, const std::string& victim, const char* call,
                        bool alertOwnHit);
  // What a paid hit shows and pays: the alert naming the victim and, when
  // `coin` and the race runs, the coin.
  static void PayHit(const std::string& victim, bool coin);
  // The coin of a hit reward: "Map/Gold2" placed at the local player, flying
  // over it and paying 1 gold. Nothing without a local player.
  static void PayRewardCoin();

  // The per-step routine: the distance rule around NearStep.
  virtual eng::Routine MainLoop() { return DistanceLoop(); }

  ENG_METHODS(WorldObject, ENG_METHOD(MainLoop))

 protected:
  float farWait = 1.0f;       // real-time seconds a far object sleeps before it tests again
  bool stepAfterFar = false;  // then waits one fixed step as well (coins, spikes, sparks, rollers)
  float nearTick = 0;         // 0: the near step comes every fixed step; else every nearTick real seconds

  // One step of the object's work while near; false ends the routine.
  virtual bool NearStep() { return true; }
  eng::Routine DistanceLoop();
};
