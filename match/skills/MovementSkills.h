// Skills that move the local player for a short time: jump (skill 1), dash
// (3), fly (38), charge (26) and the timed speed-up of the speed item and of a
// poisonous mushroom eaten by a mushroom lover.
//
// Each effect is a routine of its component that runs once at once and then
// after every fixed step until it clears its running flag. The first four are
// skill buttons (press handler, then Skill_Cooltime::OnClicked); the speed-up is
// a timed icon in the passive row that starts by itself and removes itself.
// The temporary speed add_move_speed is shared by the charge, the speed-up,
// the giant and the trap: whatever wrote it last holds.
#pragma once

#include "match/skills/SkillComponent.h"

class Skill_Jump : public SkillComponent {
 public:
  static constexpr float kRiseTime = 0.6f;
  static constexpr float kRisePerStep = 0.1f;

  eng::Ref<eng::AudioSource> AS;  // jump sound
  float jumptime = 0;             // seconds of rising left
  bool s = false;                 // the jump routine runs

  void Jump();
  eng::Routine EffectLoop();

  ENG_METHODS(Skill_Jump, ENG_METHOD(Jump), ENG_METHOD(EffectLoop))
};

class Skill_Dash : public SkillComponent {
 public:
  static constexpr float kDashTime = 0.3f;
  static constexpr float kDashPerStep = 0.3f;

  float dash = 0;  // seconds of dashing left
  bool s = false;

  void Dash();
  eng::Routine EffectLoop();

  ENG_METHODS(Skill_Dash, ENG_METHOD(Dash), ENG_METHOD(EffectLoop))
};

class Skill_Fly : public SkillComponent {
 public:
  static constexpr float kFlyTime = 5.0f;
  static constexpr float kBobPerStep = 0.01f;
  static constexpr float kTop = 1.0f, kBottom = 0.5f;

  float fly = 0;  // seconds of flight left
  float f = 0;    // flight height (world y)
  bool d = true;  // rising
  bool s = false;

  void Fly();
  eng::Routine EffectLoop();

  ENG_METHODS(Skill_Fly, ENG_METHOD(Fly), ENG_METHOD(EffectLoop))
};

class Skill_UpUp : public SkillComponent {
 public:
  static constexpr float kChargeTime = 3.0f;
  static constexpr float kSprintTime = 8.5f;
  static constexpr float kSprintSpeed = 0.05f;

  eng::Ref<eng::GameObject> Charge;    // the charging effect, shown at the player while standing
  float wait = 0;                      // seconds of standing left
  float upup = 0;                      // seconds of sprint left
  const eng::AudioClip* a1 = nullptr;  // charge sound
  const eng::AudioClip* a2 = nullptr;  // sprint sound
  eng::Ref<eng::AudioSource> AS;
  bool s = false;

  // The effect is a 3D object: it leaves the button's UI hierarchy when the
  // button starts and goes with the button.
  void onStart() override;
  void onDestroy() override;
  void UpUp();
  eng::Routine EffectLoop();

  ENG_METHODS(Skill_UpUp, ENG_METHOD(UpUp), ENG_METHOD(EffectLoop))

 private:
  void Play(const eng::AudioClip* clip);
};

class SkillSpeedUp : public SkillComponent {
 public:
  static constexpr float kSpeed = 0.035f;

  float time = 5;  // seconds of speed-up left
  bool s = false;

  void onStart() override;
  eng::Routine EffectLoop();

  ENG_METHODS(SkillSpeedUp, ENG_METHOD(EffectLoop))
};
