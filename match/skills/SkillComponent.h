// Base of the components the skill catalogue hands a player to: the skill
// components on buttons and icons (PC, the player they act for) and the
// objects a player carries that use an icon's cool-down (SC).
//
// A button's skill component finds its Skill_Cooltime on its own object the
// first time it needs it (FindSC). Everything here runs on the client that owns
// the player; a player object that is gone reads as an unset PC.
#pragma once

#include "platform/engine/engine.h"

#include <string>

class Player_Controller;
class Skill_Cooltime;
class Follow_Camera;

class SkillComponent : public eng::Component {
 public:
  eng::Ref<Player_Controller> PC;
  eng::Ref<Skill_Cooltime> SC;

 protected:
  // SC, taken from this object when unset (null when the object has none).
  Skill_Cooltime* FindSC();
  // The skill-button sound of the sound manager.
  static void ButtonSkill();
  // Plays the audio source on this object (the button's own sound).
  void PlayOwnSound();
  // Moves the player through its character controller (walls stop it).
  static void MovePlayer(Player_Controller& pc, eng::Vec3 delta);
  // The main camera's follower (null when the scene has none).
  static Follow_Camera* MainFollowCamera();
  // Queues the text of a text key on the second alert label.
  static void Alert2(const std::string& key, float seconds, bool onlyWhenFewWait = false);
  // The text of a text key in the current language (the key itself without
  // a localisation manager).
  static std::string Lang(const std::string& key);
};

// A skill's visual effect that removes itself after its time (template data),
// such as the aura of the invincibility.
class SkillEffectTimer : public eng::Component {
 public:
  float time = 8;

  void onStart() override { invoke("Remove", time); }
  void Remove() { eng::destroy(&gameObject()); }

  ENG_METHODS(SkillEffectTimer, ENG_METHOD(Remove))
};
