// PeerRules: how often what another client sends may count on this client.
//
// Remote calls and spawn data come from other players, and a modified client
// can repeat any of them as fast as the server relays (about a hundred a
// second). Each rule here bounds what one sender can make this client do; an
// honest client never meets a bound, so honest play keeps its rewards, alerts
// and timings:
//
//   - "GamefinishAll" counts once per sender and race: only the goal's first
//     finisher sends it, once. "AlertStart" counts once a race: the master
//     sends it once, from the race's start fence.
//   - "Gatepass" counts once per sender, stage and race: a tunnel is passed
//     once per race.
//   - A hit reward ("Hitting", "HittingPlayer", "HittingPlayer2",
//     "HittingPlayer3") pays one per victim and hazard per hit cool-down (the
//     game's 1 s). The victim's own client reports its hits, so the bound is on
//     how often a report pays, not on who sends it. Two reports may come close
//     together (the two spikes of a cast group, a report delayed by the
//     network), so a victim and hazard keep a reserve of two rewards that
//     refills by one per cool-down.
//   - Thrown copies ("BombThrow", "TrapThrow", "MushroomThrow"): at most
//     kMaxThrown of each kind live per thrower on this client; a throw beyond it
//     takes the thrower's oldest copy of that kind away. A trap lies until it
//     is stepped on or the maze goes, a mushroom 30 s, a bomb 2.5 s; a thrower
//     with a 10 s cool-down leaves 32 traps after five minutes of throwing.
//
// A race begins with each new maze (GameManager.GameStartCall calls NewRace).
// The rules of this client live in its world (World::current()).
#pragma once

#include <array>
#include <deque>
#include <map>
#include <set>
#include <utility>

#include "platform/engine/engine.h"

class PeerRules {
 public:
  static constexpr double kHitCooldown = 1.0;  // seconds between paid hits of one victim and hazard
  static constexpr double kHitReserve = 2.0;   // rewards a victim and hazard may have in hand
  static constexpr size_t kMaxThrown = 32;     // live copies per thrower and kind

  enum class Throw { Bomb, Trap, Mushroom };

  // This client's rules.
  static PeerRules& here();

  // A new race: the once-per-race rules start over.
  void NewRace();

  // True for the first finish announcement of the sender in this race.
  bool FirstFinish(int sender);
  // True for the first start announcement of this race.
  bool FirstStart();
  // True for the first pass of the stage's tunnel by the sender in this race.
  bool FirstGatepass(int sender, int stage);
  // True when a hit of the victim's client on the hazard (a view id) pays now.
  bool HitPays(int victim, int hazard);
  // A thrown copy of the thrower appeared here; takes away the thrower's oldest
  // copy of that kind when it had kMaxThrown already.
  void Thrown(int thrower, Throw kind, eng::GameObject& copy);
  // The thrower's live copies of a kind on this client.
  size_t ThrownCount(int thrower, Throw kind);

 private:
  struct Reserve {
    double rewards = kHitReserve;
    double at = 0;  // frame time of the last count
  };
  using Copies = std::deque<eng::Ref<eng::GameObject>>;

  Copies& LiveCopies(int thrower, Throw kind);

  bool started_ = false;
  std::set<int> finished_;
  std::set<std::pair<int, int>> gates_;
  std::map<std::pair<int, int>, Reserve> hits_;
  std::map<int, std::array<Copies, 3>> thrown_;
};
