// Skills that change what the local camera shows for a few seconds: hawk-eye
// (skill 7) lifts it high over the player, observation (21) follows a random
// other player and key observation (39) shows a key. Each sits on its skill
// button and acts on this client's camera only; nobody else sees anything.
//
// All three raise the camera through Follow_Camera.vogan2 (0 when no sight
// skill runs). They share it: the last write in a step wins, and the first
// effect to end puts it back to 0 while another may still run (hawk-eye
// writes its height again at every step, observation only once, at its pick).
// Observation and key observation point the camera elsewhere and, at their
// end, back at the own player. While the player or key they show is gone, the
// camera spectates on its own until the effect ends, at its spectating height;
// the end gives the camera back the own player's height (view, grade bonus and
// wide eyesight), which the button takes when it starts, right after the
// player's start has set it.
#pragma once

#include <optional>

#include "match/skills/SkillComponent.h"

class Skill_Hawkeye : public SkillComponent {
 public:
  static constexpr float kTime = 5;
  static constexpr float kHeight = 9;

  eng::Ref<Follow_Camera> FC;
  float eyetime = 0;  // seconds the effect still lasts
  bool s = false;     // the effect routine runs

  // The press handler; a press while the effect runs is ignored.
  void eye();
  eng::Routine EffectLoop();

  ENG_METHODS(Skill_Hawkeye, ENG_METHOD(eye), ENG_METHOD(EffectLoop))
};

class Skill_ViewAnother : public SkillComponent {
 public:
  static constexpr float kTime = 4;
  static constexpr float kHeight = 4;
  static constexpr int kPicks = 11;  // the last pick is taken untested
  static constexpr float kNameAlertSeconds = 3.5f;
  static constexpr float kNobodyAlertSeconds = 2;

  eng::Ref<Follow_Camera> FC;
  eng::Ref<eng::GameObject> PlayerManager;  // the holder of every player object
  float eyetime = 0;
  bool s = false;
  int i = 0;                      // random picks made by the current observation
  std::optional<float> ownvogan;  // the own player's camera height

  void onStart() override;
  // The press handler; a press while the effect runs is ignored.
  void eye();
  eng::Routine EffectLoop();
  // A random player object other than the caster's; after ten picks that all
  // hit the caster, an eleventh is taken as it comes (alone in the room, that
  // is the caster). Null when the holder has no player object at all.
  eng::GameObject* PickOtherPlayer();

  ENG_METHODS(Skill_ViewAnother, ENG_METHOD(eye), ENG_METHOD(EffectLoop))
};

class Skill_ViewKey : public SkillComponent {
 public:
  static constexpr float kTime = 3;
  static constexpr float kHeight = 1.5f;

  eng::Ref<eng::GameObject> key;  // the key shown; kept across presses while it exists
  bool s = false;
  eng::Ref<Follow_Camera> FC;
  float eyetime = 0;
  std::optional<float> ownvogan;  // the own player's camera height

  void onStart() override;
  // The press handler. It has no guard: a press during the effect (possible
  // only with a cool-down under 3 s) starts the time over and a second routine
  // that counts the same time down.
  void Key();
  eng::Routine EffectLoop();

  ENG_METHODS(Skill_ViewKey, ENG_METHOD(Key), ENG_METHOD(EffectLoop))
};
