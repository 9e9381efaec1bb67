// Object_Tunnel: the passage between two stages. The maze builder puts one in
// the empty row in front of every stage's entrance but the first and sets
// `stage`. The first time in a race that the local player passes it, the stage
// just cleared counts: its clear counter and best time are stored, everybody
// hears "Gatepass", the player respawns at this gate from now on, the save-point
// marker moves here and a stage reward box pays gold and exp over the player.
// Other clients' players pass it without effect here.
#pragma once

#include "platform/engine/engine.h"

class Player_Controller;

class Object_Tunnel : public eng::Component {
 public:
  static constexpr float kMaxRewardFactor = 2.1f;
  static constexpr float kOfflineRewardFactor = 0.5f;
  static constexpr int kNoTime = 10000;  // a stored best time of "none yet"

  int stage = 1;        // index of the stage it leads into (0-based): the stage just cleared, 1..7
  bool active = false;  // the local player has passed it in this race

  void onTriggerEnter(eng::Collider& other) override;

  // The reward factor: 0.5 with the game manager's offline switch, else
  // 1 + 0.1 per player, at most 2.1.
  static float RewardFactor(bool offline, int players);
  // The stage reward for a clear of `stage` with draw d (5..7): single-precision
  // products, truncated.
  static int StageExp(float c, int d, int stage);
  static int StageGold(float c, int stage);

  // The local player passes (the contact, for that player).
  void Pass(Player_Controller& pc);
};
