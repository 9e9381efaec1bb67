// Object_StageBox: the reward box that shows up over the local player's head
// after a tunnel (a stage reward) or at the goal (the maze-clear reward,
// stage 9). Two seconds after Setting it pays its gold one coin at a time, each
// a reward coin taken from the coin pool (or made when the pool is empty) that
// pays 1 gold and flies to the player; one coin interval after the last coin it
// hands its whole exp to an exp orb and goes. A box whose player is gone goes
// at once. Local to the player's own client.
#pragma once

#include "platform/engine/engine.h"

class Object_StageBox : public eng::Component {
 public:
  static constexpr int kMazeClearStage = 9;
  static constexpr float kBonus = 1.2f;  // the stage-reward passive
  static constexpr float kPacePerGold = 0.005f;
  static constexpr float kMaxPace = 0.37f;
  static constexpr float kInterval = 0.4f;  // coin interval before the pace
  static constexpr float kAbove = 2;        // height of the box over the player

  int oexp = 0;                       // exp still to pay
  int ogold = 0;                      // coins still to pay
  eng::Ref<eng::GameObject> oPlayer;  // the player followed and paid
  float time_ = 2;                    // seconds until the next payment
  float t = 0;                        // coin pace
  bool bounus20 = false;              // the stage-reward bonus applies
  eng::Ref<eng::TextMesh> tk;         // the caption
  eng::Ref<eng::AudioSource> AS;      // the box's sound

  void onCreate() override;

  // Starts paying exp and gold to the player for a stage (1..7), or the maze
  // clear (9), which plays no sound and takes no bonus.
  void Setting(int exp, int gold, eng::Transform& player, int stage);
  eng::Routine MainLoop();

  ENG_METHODS(Object_StageBox, ENG_METHOD(MainLoop))

 private:
  void PayCoin(eng::Transform& player);
};
