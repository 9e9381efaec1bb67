// Skills that help with keys: key making (skill 12) drops a one-use key at the
// player's feet, find key (23) hangs a pointer on the player that turns toward a
// key for 4 s. Both act on this client only: the made key and the pointer are
// local objects.
//
// Key making is refused while the player holds a key. Once a key was made in a
// maze, key-making buttons created later in that maze (after a respawn) are
// switched off for as long as they exist; the button in use stays usable.
#pragma once

#include "match/skills/SkillComponent.h"

class Skill_KeyMaker : public SkillComponent {
 public:
  static constexpr float kKeyExistSeconds = 3;

  // Switches the button off for good when a key was already made in this maze.
  void onStart() override;
  // The press handler.
  void KeyMaker();

  ENG_METHODS(Skill_KeyMaker, ENG_METHOD(KeyMaker))
};

class Skill_FindKey : public SkillComponent {
 public:
  // The press handler: a pointer ("Map/FindKey") on the player.
  void Key();

  ENG_METHODS(Skill_FindKey, ENG_METHOD(Key))
};

// On a child of the pointer template: turns the pointer's root toward a key (any
// object tagged "Object_Key", found again when the one shown goes) and removes
// the root once it has existed for more than 4 s.
class Object_FindKey : public eng::Component {
 public:
  static constexpr float kLifetime = 4;

  eng::Ref<eng::GameObject> Key;  // the key pointed at
  float time = 0;                 // seconds the pointer has existed

  void onStart() override;
  eng::Routine EffectLoop();

  ENG_METHODS(Object_FindKey, ENG_METHOD(EffectLoop))

 private:
  eng::GameObject& Root() const;
};
