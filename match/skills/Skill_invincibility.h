// Invincibility (skill 41): the button starts its cool-down and adds a timer
// icon to the passive row and an aura on the player; the timer keeps the
// player invincible for 8 s and then removes itself.
#pragma once

#include "match/skills/SkillComponent.h"

class skill_invincibility_button : public SkillComponent {
 public:
  static constexpr float kIconScale = 0.6f;
  static constexpr float kAuraScale = 0.4f;

  // The press handler (its name is the one the button template binds).
  void Snake();

  ENG_METHODS(skill_invincibility_button, ENG_METHOD(Snake))
};

class Skill_invincibility : public SkillComponent {
 public:
  float time = 8;  // seconds left

  void onStart() override;
  eng::Routine MainLoop();

  ENG_METHODS(Skill_invincibility, ENG_METHOD(MainLoop))
};
