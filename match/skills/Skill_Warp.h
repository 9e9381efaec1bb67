// Teleport (skill 19): the local player shrinks to nothing, jumps onto another
// player who is neither too close nor too far, and grows back. The jump is a
// plain position write; the position stream carries it to the other clients.
//
// A press searches the player holder's children in order and takes the first
// one that is not at the caster's own place, stands at z below 119 and is more
// than 5 and less than 25 away; in the last stage the skill refuses. The
// cool-down starts only for a warp that goes ahead. The warp runs from and back
// to the scale saved when the button started; the height scale is never
// touched. If the target's object goes while the caster shrinks, the caster
// grows back where it stands.
#pragma once

#include "match/skills/SkillComponent.h"

class Skill_Warp : public SkillComponent {
 public:
  static constexpr float kNearest = 5;    // a target is farther than this
  static constexpr float kFarthest = 25;  // and nearer than this
  static constexpr float kMaxTargetZ = 119;
  static constexpr int kLastGate = 6;     // GatePoint index of the last stage's entrance
  static constexpr float kRate = 3;       // horizontal scale per second
  static constexpr float kShrunk = 0.1f;  // the jump comes below this scale
  static constexpr float kGrown = 1.4f;   // growing stops past this, then snaps back
  static constexpr float kAlertSeconds = 2;

  eng::Ref<eng::GameObject> PlayerManager;  // the holder of every player object
  eng::Ref<eng::GameObject> v;              // the target player object
  eng::Vec3 vv{1, 1, 1};                    // the player's scale when the button started
  bool wa = true;                           // the warp routine goes on
  float x = 0;                              // horizontal scale during the warp
  bool w = false;                           // the jump is done (growing)

  void onStart() override;
  // The press handler.
  void Warp();
  eng::Routine WarpLoop();

  // The first child of the holder that qualifies as a target for a caster at
  // `from`, or null.
  static eng::GameObject* FindTarget(const eng::GameObject& holder, eng::Vec3 from);

  ENG_METHODS(Skill_Warp, ENG_METHOD(Warp), ENG_METHOD(WarpLoop))

 private:
  void SetWidth(float width);
  eng::RoutineId loop_;
};
