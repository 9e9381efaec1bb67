// The cool-down of a skill button, a one-use item button or a recharging
// passive icon. It owns the button's touch area (off while cooling, so no press
// arrives) and the fill dial drawn over the icon (1 right after a use, falling
// to 0), and counts the cool-down in fixed steps.
//
// The contract with the skill on the same object: the skill's press handler
// does its work and calls OnClicked(); a skill that fires by itself, and the
// player's shield, fire only while Cool is false and then call OnClicked().
// A one-use button (once) is destroyed by OnClicked() and the rows close up
// 0.1 s later. A stage-delayed cool-down (StageDelay) runs slower the deeper
// the local player is in the maze.
//
// Settings that would leave a button dark for good are refused with a log line
// when the button starts: a length that is not positive and finite (the
// default length stands in), and a starting cool-down at or past the length
// (the cool-down starts at 0).
#pragma once

#include "platform/engine/engine.h"

namespace ui {
class TouchArea;
class Sprite;
}  // namespace ui

class Skill_Cooltime : public eng::Component {
 public:
  static constexpr float kDefaultLength = 5;

  eng::Ref<ui::TouchArea> bc;          // the touch area of the button
  eng::Ref<ui::Sprite> ut;             // the fill dial (0 = ready)
  bool nonsound = false;               // a use plays no skill-button sound from here
  bool cooltimeStart = false;          // the button starts out cooling
  bool once = false;                   // consumed by its first use
  bool StageDelay = false;             // slower in deeper stages
  float cooltime = 0;                  // seconds of cool-down done
  float cooltimestarttime = 0;         // cooltime of a button that starts out cooling
  bool Cool = false;                   // the cool-down runs
  float cooltimemax = kDefaultLength;  // length at rate 1
  float vogan = 0;                     // dial fill per second of cool-down
  bool exestart = false;               // the cool-down routine is to go on

  void onStart() override;

  // One use of the button: starts its cool-down or consumes a one-use button.
  void OnClicked();
  // Plays the audio source on this object.
  void Sound();
  void EndCooltime();
  eng::Routine EffectLoop();

  // The cool-down rate of a stage-delayed button for a player at depth z with
  // the maze's gates (gate g at index g - 1): 1 in stages 1 and 2, then 0.8,
  // 0.7, ... down to 0.3 in stage 8.
  static float StageRate(float z, const eng::Vec3* gates, int gateCount);

  ENG_METHODS(Skill_Cooltime, ENG_METHOD(OnClicked), ENG_METHOD(Sound), ENG_METHOD(EndCooltime),
              ENG_METHOD(EffectLoop))

 private:
  void RefuseDeadSettings();
  float Rate() const;
  eng::RoutineId loop_;
};
