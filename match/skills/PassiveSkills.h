// Skills that act without a press, each with an icon in the passive row whose
// Skill_Cooltime is the skill's cool-down (the skill fires only while the icon
// is not cooling, and starts its cool-down when it fires):
//
// - Block passing, on an object the player carries with a trigger larger than
//   the player's body: pass sand blocks (skill 4), pass moving blocks (28) and
//   pass all blocks (30: sand, ice and moving, never plain walls) turn a block
//   they touch into a trigger until the contact ends; destroy ice blocks (5)
//   removes an ice block it touches. A block touched while the icon cools stays
//   solid; one already opened still closes when the contact ends. All of it is
//   this client's: a block opened or broken here is solid on every other
//   client.
// - Random speed (36): whenever the icon is not cooling, the player's base
//   speed is drawn anew from 0.025..0.125 plus the grade bonus (the weapon and
//   base-speed factors are lost) and the icon cools.
// - HP recovery (20): one hit point comes back 30 s after a loss was noticed
//   (or at the first tick after the icon's cool-down, if that is later), never
//   above the player's maximum.
//
// Random speed and HP recovery tick once a second from 1 s after the icon
// starts.
#pragma once

#include <initializer_list>
#include <string_view>
#include <vector>

#include "match/skills/SkillComponent.h"

class BlockPassSkill : public SkillComponent {
 public:
  void onTriggerEnter(eng::Collider& other) override;
  void onTriggerExit(eng::Collider& other) override;
  // Blocks opened by this object close when it goes or stops taking part
  // (the player died or was removed inside one): no contact end comes then.
  void onDisable() override;

 protected:
  // breaks: the block is removed instead of opened.
  BlockPassSkill(std::initializer_list<std::string_view> tags, bool breaks) : tags_(tags), breaks_(breaks) {}

 private:
  bool Passes(const eng::GameObject& block) const;
  std::vector<std::string_view> tags_;
  bool breaks_;
  std::vector<eng::Ref<eng::BoxCollider>> opened_;
};

class Skill_Sand : public BlockPassSkill {
 public:
  Skill_Sand() : BlockPassSkill({"Block_Sand"}, false) {}
};

class Skill_Ice : public BlockPassSkill {
 public:
  Skill_Ice() : BlockPassSkill({"Block_Ice"}, true) {}
};

class Skill_MoveBlock : public BlockPassSkill {
 public:
  Skill_MoveBlock() : BlockPassSkill({"Block_Rotate"}, false) {}
};

class Skill_AllBlock : public BlockPassSkill {
 public:
  Skill_AllBlock() : BlockPassSkill({"Block_Rotate", "Block_Sand", "Block_Ice"}, false) {}
};

class Skill_RandomSpeed : public SkillComponent {
 public:
  static constexpr float kSlowest = 0.025f, kFastest = 0.125f;
  static constexpr float kTick = 1;

  void onStart() override;
  void SecondTick();

  ENG_METHODS(Skill_RandomSpeed, ENG_METHOD(SecondTick))
};

class Skill_Hpregen : public SkillComponent {
 public:
  static constexpr int kWait = 30;  // seconds from the noticed loss to the heal
  static constexpr float kTick = 1;
  static constexpr float kAlertSeconds = 2;

  int re = 0;           // seconds counted since missing hit points were noticed
  bool detect = false;  // a count runs

  void onStart() override;
  void SecondTick();

  ENG_METHODS(Skill_Hpregen, ENG_METHOD(SecondTick))
};
