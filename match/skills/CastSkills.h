// Skills that put a hazard into the maze where the caster stands. Each is the
// skill component of its button (PC set by the grant, or by the item pickup
// for a one-use button); everything here runs on the caster's client only.
//
//   - Cast objects (snake 9, iron-thorn trap 27, fire 31, cloud 24, moving
//     wall 16): the press starts the cool-down, then network-instantiates the
//     object owned by the caster at the caster's x and z and a fixed height
//     (the wall turned to the caster's facing), keeps it under the player's
//     skill holder "PlayerSkill" on this client and plays the skill sound.
//   - Throws (bomb 17, trap 25, poisonous mushroom 37): the press starts the
//     cool-down and sends the throw call to every client on the caster's view
//     with the point one unit above the caster; every client, this one
//     included, then makes its own copy (Player_Controller.BombThrow, ...).
//
// No press is refused (the button's cool-down alone limits them); a press
// with no player object does nothing. The cool-down always starts before the
// object or the throw: a one-use button is consumed by it, but only at the end
// of the frame, so the same press still casts.
#pragma once

#include "match/skills/SkillComponent.h"

// The press of a cast object, shared by the five cast skills.
class CastSkill : public SkillComponent {
 protected:
  // The first steps of a press: the cool-down, then the cast point (the
  // caster's x and z at the height) into *v. False without a player.
  bool Begin(float height, eng::Vec3* v);
  // Network-instantiates the object at p and keeps it under the skill holder;
  // null when it could not be made (no room, or no such template).
  eng::GameObject* Spawn(const char* path, eng::Vec3 p, eng::Quat rotation);
};

class Skill_Snake : public CastSkill {
 public:
  eng::Vec3 v{};  // the last cast point

  void Snake();
  void SpawnSnake();

  ENG_METHODS(Skill_Snake, ENG_METHOD(Snake), ENG_METHOD(SpawnSnake))
};

class Skill_Spike : public CastSkill {
 public:
  eng::Vec3 v{};

  void Spike();

  ENG_METHODS(Skill_Spike, ENG_METHOD(Spike))
};

class Skill_Fire : public CastSkill {
 public:
  eng::Vec3 v{};

  void Fire();

  ENG_METHODS(Skill_Fire, ENG_METHOD(Fire))
};

class Skill_Cloud : public CastSkill {
 public:
  static constexpr float kHeight = 1.5f;
  eng::Vec3 v{};

  void Cloud();

  ENG_METHODS(Skill_Cloud, ENG_METHOD(Cloud))
};

class Skill_UpDownWall : public CastSkill {
 public:
  static constexpr float kHeight = -1;
  eng::Vec3 v{};

  void Wall();

  ENG_METHODS(Skill_UpDownWall, ENG_METHOD(Wall))
};

// The press of a throw, shared by the three throw skills.
class ThrowSkill : public SkillComponent {
 public:
  static constexpr float kThrowHeight = 1;  // over the caster's position

 protected:
  // Starts the cool-down and sends the throw call (the player is set).
  void Throw(const char* call);
};

class Skill_Bomb : public ThrowSkill {
 public:
  void Bomb();

  ENG_METHODS(Skill_Bomb, ENG_METHOD(Bomb))
};

class Skill_Trap : public ThrowSkill {
 public:
  eng::Vec3 v{};  // not used

  void Trap();

  ENG_METHODS(Skill_Trap, ENG_METHOD(Trap))
};

class Skill_Mushroom : public ThrowSkill {
 public:
  eng::Vec3 v{};  // not used

  void Mushroom();

  ENG_METHODS(Skill_Mushroom, ENG_METHOD(Mushroom))
};
