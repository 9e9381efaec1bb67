// Trigger_End: the goal, on the end zone behind the last stage's exit. When the
// local player reaches it for the first time in a race, this client decides
// from the flags it already holds whether the player finished first, pays the
// maze-clear reward through a reward box, counts the finish in the stored
// counters and plants the player's rank flag ("Map/Flag" for a first finisher,
// who also tells everybody through "GamefinishAll", "Map/Flag2" otherwise)
// near the end zone as a network object, so that every client starts the
// race's end.
#pragma once

#include "platform/engine/engine.h"

class Player_Controller;

class Trigger_End : public eng::Component {
 public:
  static constexpr float kFlagSpread = 2;  // flags stand within this of the end zone in x and z

  void onTriggerEnter(eng::Collider& other) override;

  // The rank of a finisher on this client: the number of flags under the rank
  // holder when one of them is a first finisher's, else 0 (first).
  static int RankHere();
  // The local player reaches the goal.
  void Finish(Player_Controller& pc);
};
