// The player object's component: identity (name, level), stats from the
// character record, passive-skill flags and per-match state. Every client holds
// a copy of every player object; Mine tells the owner's copy (the local player).
//
// A client has one player object in the race: a copy of a second one of the
// same owner (while the first is not on its way out) is removed at its start.
//
// Every copy builds its model, grade badge, rating badge and name label from the
// spawn data; only the owner's copy applies the record's stats, takes the
// camera and the joystick, falls with gravity, counts its play time, takes
// damage and dies. The other copies follow the owner through the position
// stream (Player_Position) and the scale report.
//
// Spawn data, remote-call arguments and stream values come from other clients:
// the start reads the spawn data with checks (a missing item, a record that does
// not parse or a value out of range is logged and replaced by a valid one), and
// the remote-call targets drop calls with values out of range or sent by a
// client that does not own the object, and count the rest by the rules of
// PeerRules (a finish once, a gate pass once per stage, hit rewards within the
// hit cool-down, thrown copies within their cap). Names shown on labels are
// this object's own PlayerName, with its markup escaped.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "match/player/PeerRules.h"
#include "platform/engine/engine.h"
#include "platform/net/net.h"

namespace ui {
class Label;
}
struct character;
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
  // Owner: the speed of the fall, units per second downward; 0 while standing.
  float fall_speed = 0;

  // ---- fixed numbers ----
  static constexpr float kGravity = 9.81f;  // units per second squared
  static constexpr float kFallLimit = -10.0f;
  static constexpr float kHeightCeiling = 2.5f;
  static constexpr float kHeightCapped = 2.49f;
  static constexpr float kScaleReportPeriod = 0.5f;
  static constexpr float kDeathRemovalWait = 1.0f;  // real time from the clean-up to the removal
  static constexpr eng::Vec3 kStartPoint{2.5f, 0.0f, -3.5f};
  static constexpr int kMaxGrade = 8;
  static constexpr int kMinHp = 1, kMaxHp = 5;
  // Larger scales than any skill makes; reported scales beyond it are refused
  // (easing toward a scale near the float limit would overflow to infinity).
  static constexpr float kMaxScale = 1000.0f;
  static bool ValidScale(float s) { return std::isfinite(s) && std::fabs(s) <= kMaxScale; }

  // The start sequence (every copy).
  void onStart() override;

  // ---- identity and key ----
  void SetNameLevel(const std::string& name, int level);
  // Level-up of the local player: this client's copy of the spawn data and the labels.
  void resetLevel(int level);
  void Key();
  void KeyOnce();
  void useKey();

  // ---- loop, movement, damage, death ----
  eng::Routine PlayerLoop();
  void SendScale();
  void Control(float x, float y);
  void Controld();
  void Hit(int n);
  // Damage from an attacker's object: the hit is reported to the attacker on v.
  void Hit(int n, net::NetworkView* v);
  // A hit report to the attacker on v without damage.
  void Maz(net::NetworkView* v);
  void Dead();
  void PlayDieSound();
  void CallDeathAd();
  void PlayerStartPointWarp();
  void DeletePlayerSkill();
  void HPRegen(int ignored);
  // A skill that sets the height itself (the flight) calls this in each step
  // it does: the fall leaves the player at that height for one step and starts
  // over afterwards.
  void HoldHeight();

  // ---- remote-call targets ----
  void Chat(const std::string& text);
  void ReciveScale(float scale);
  void BombThrow(eng::Vec3 v);
  void SpawnBomb();
  void TrapThrow(eng::Vec3 v);
  void MushroomThrow(eng::Vec3 v);
  void Gamefinish();
  void GamefinishAll(const std::string& name);
  void Gatepass(int stage);
  void Hitting(const std::string& victim);

  // The player objects of an actor under the scene's player holder (one, as a
  // rule), those about to go left out.
  static std::vector<Player_Controller*> OwnedBy(int actor);

  // The rating badge index of a record: the weighted count of its skills, hit
  // points, weapon, shield and the view and speed thresholds, at most 8.
  static int Rating(const character& ch);
  // The "Lv." label text.
  static std::string NameLevelText(int level, const std::string& name);
  // The chat list's line for a chat text: the text's brackets become parentheses.
  static std::string ChatLine(const std::string& name, const std::string& text);
  // The bubble's text for a chat text: as typed, but no "[" opens a colour tag.
  static std::string BubbleText(const std::string& text);

  ENG_METHODS(Player_Controller, ENG_METHOD(resetLevel), ENG_METHOD(Key), ENG_METHOD(KeyOnce),
              ENG_METHOD(useKey), ENG_METHOD(PlayerLoop), ENG_METHOD(SendScale), ENG_METHOD(Controld),
              ::eng::MethodTable::bind<Self>("Hit", static_cast<void (Self::*)(int)>(&Self::Hit)),
              ENG_METHOD(Dead), ENG_METHOD(PlayDieSound), ENG_METHOD(CallDeathAd),
              ENG_METHOD(PlayerStartPointWarp), ENG_METHOD(DeletePlayerSkill), ENG_METHOD(HPRegen),
              ENG_METHOD(Chat), ENG_METHOD(ReciveScale), ENG_METHOD(BombThrow), ENG_METHOD(SpawnBomb),
              ENG_METHOD(TrapThrow), ENG_METHOD(MushroomThrow), ENG_METHOD(Gamefinish),
              ENG_METHOD(GamefinishAll), ENG_METHOD(Gatepass), ENG_METHOD(Hitting))

 private:
  // True when the remote call being handled was sent by this object's owner
  // (the calls that only the owner sends); otherwise logged.
  bool FromOwner(const char* call) const;
  // Logs (within the log's budget) a call dropped for its argument or its repetition.
  void DropCall(const char* call, const std::string& why) const;
  // A thrown copy of this player's throw, counted against the thrower's cap.
  void KeepThrown(PeerRules::Throw kind, eng::GameObject& copy);
  void SendHitReport(net::NetworkView* v);
  void TakeDamage(int n);
  // One fixed step of the owner's fall (alive only).
  void Fall(float dt);
  void ApplyOwnerStats(const character& ch);
  void ShowNameLevel();

  bool heightHeld_ = false;
};
