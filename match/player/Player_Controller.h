// The player object's component: identity (name, level), stats from the
// character record, passive-skill flags and per-match state. Every client holds
// a copy of every player object; Mine tells the owner's copy.
//
// Its behaviour (start sequence, loop, remote calls) comes with the player's own
// code. GameManager.addExp reaches resetLevel by name, so that method belongs in
// this class's method table.
#pragma once

#include <string>

#include "platform/engine/engine.h"
#include "platform/net/net.h"

namespace ui {
class Label;
}
class Skinparts;
class ChatText;
class Skill_Cooltime;

class Player_Controller : public eng::Component {
 public:
  eng::Ref<eng::CharacterController> cc;
  eng::Ref<eng::Animator> ani;  // "Speed" (float), "Hit" (bool), "Alive" (bool)
  eng::Ref<net::NetworkView> pv;
  eng::Ref<Skinparts> sp;
  eng::Ref<eng::GameObject> PS;  // owner only: "PlayerSkill", parent of the cast skill objects
  const eng::AudioClip* aHit = nullptr;
  const eng::AudioClip* aDie = nullptr;
  eng::Ref<eng::AudioSource> AS;
  eng::Ref<eng::AudioSource> AS2;  // footsteps
  eng::Ref<ChatText> CT;
  eng::Ref<eng::ParticleSystem> Particle;
  float move_speed = 1;
  float skilladd_move_speed = 0;
  float add_move_speed = 0;
  bool Alive = true;
  float DeadWaitTime = 3;
  std::string PlayerName;
  int PlayerLevel = 0;
  eng::Ref<Skill_Cooltime> shield;
  float Playtime = 0;
  eng::Ref<eng::TextMesh> TM, TM2;
  eng::Ref<eng::SpriteRenderer> TM3;  // rating badge
  eng::Ref<ui::Label> GTL;            // owner: the play-time label
  bool snakefriend = false, firefriend = false, pricklefriend = false;
  bool Oncekey = false;
  bool DoubleGold = false, StageBounus20 = false, exp50 = false, mushroomman = false;
  bool poison = false;
  bool invincibility = false;
  bool Mine = false;
  float recivesc = 1.5f;
  float sendsc = 1.5f;
  eng::Vec3 bombvector{};
};
