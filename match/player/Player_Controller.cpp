#include "match/player/Player_Controller.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/GameManager.h"
#include "core/LangManager.h"
#include "core/UI_AlertText.h"
#include "core/ViewManager.h"
#include "lobby/Skinparts.h"
#include "lobby/character.h"
#include "match/maze/MazeManager.h"
#include "match/player/ChatText.h"
#include "match/player/Follow_Camera.h"
#include "match/player/HPManager.h"
#include "match/player/JoystickConnecter.h"
#include "match/player/PeerRules.h"
#include "match/player/PlayerSpawn.h"
#include "match/player/Player_Animation.h"
#include "match/skills/SkillManager.h"
#include "match/skills/Skill_Cooltime.h"
#include "match/world/Object_Bomb.h"
#include "match/world/Object_Mushroom.h"
#include "match/world/Object_Trap.h"
#include "match/world/WorldObject.h"
#include "platform/ui/ui.h"

namespace {

constexpr float kSpeedPerUnit = 0.075f;  // movement per joystick unit and speed point
constexpr float kWeaponSpeed = 1.1f;     // a weapon makes the base speed 10 % faster
constexpr float kGradeSpeed = 0.0018f;   // movement per grade
constexpr float kGradeView = 0.05f;      // camera height per grade
constexpr float kGradeSpeedRating = 0.025f;
constexpr float kViewRating = 4.6f;   // view above this counts for the rating badge
constexpr float kSpeedRating = 1.0f;  // speed above this counts for the rating badge
constexpr float kKidScale = 0.6f;     // skill 10 on a remote copy
constexpr int kKidSkill = 10;
constexpr int kSparkleSkill = 43;        // the only skill a remote copy is granted
constexpr float kScaleSmoothing = 5.0f;  // remote scale: fraction per second of the gap
constexpr float kThrowUp = 3.0f;         // upward velocity change of a thrown object
constexpr int kFirstGate = 1, kLastGate = 7;

GameManager* gm() {
  return GameManager::GM.get().get();
}

std::string lang(const std::string& key) {
  auto lm = LangManager::LM.get();
  return lm ? lm->getLang(key) : key;
}

Follow_Camera* mainFollower() {
  if (eng::Camera* cam = eng::Camera::main())
    if (auto* fc = cam->getComponent<Follow_Camera>()) return fc;
  GameManager* g = gm();
  return g ? g->FC.get() : nullptr;
}

// Gives a freshly thrown object its upward push.
void pushUp(eng::GameObject& obj) {
  if (auto* body = obj.getComponent<eng::Rigidbody>())
    body->addForce(obj.transform().up() * kThrowUp, eng::ForceMode::VelocityChange);
}

}  // namespace

// ---------------- start ----------------

void Player_Controller::onStart() {
  if (!pv) pv = getComponent<net::NetworkView>();
  if (!cc) cc = getComponent<eng::CharacterController>();

  // A client is in the race with one player object (a new one comes after
  // the old one's removal); another one of the same owner takes no part here.
  const auto owned = pv ? OwnedBy(pv->ownerActor()) : std::vector<Player_Controller*>{};
  if (pv && !pv->isMine() &&
      std::any_of(owned.begin(), owned.end(), [this](auto* pc) { return pc != this; })) {
    eng::logDropped("player: a second player object",
                    eng::cat("player ", pv->viewId(), ": actor ", pv->ownerActor(),
                             " has a player object already; this one is removed here"));
    eng::destroy(&gameObject());
    return;
  }

  // 1. Every player object stands under the scene's player holder.
  if (eng::GameObject* holder = eng::find("PlayerManager"))
    transform().setParent(&holder->transform(), true);
  else
    eng::logWarning("player: the scene has no PlayerManager");

  // 2. The spawn data come from the creating client: checked, never trusted.
  PlayerSpawn spawn;
  static const eng::ValueList kNoData;
  const std::vector<std::string> problems = ReadPlayerSpawn(pv ? pv->instantiationData() : kNoData, spawn);
  for (const std::string& p : problems)
    eng::logWarning(
        eng::cat("player ", pv ? pv->viewId() : 0, ": spawn data with ", p, "; valid values stand in"));
  const character& ch = spawn.ch;
  if (sp) sp->setSkin(ch.head, ch.hair, ch.acc, ch.chest, ch.body, ch.arm, ch.leg, ch.weapon, ch.shield);

  // 3.
  Mine = pv && pv->isMine();

  if (Mine) {
    // 4. The owner applies the record.
    if (auto vm = ViewManager::VM.get()) GTL = vm->GameTimeText;
    if (eng::GameObject* ps = eng::find("PlayerSkill")) PS = ps;
    GameManager* g = gm();
    if (g) g->resetPlayer(ch.hp);
    Follow_Camera* fc = mainFollower();
    if (eng::GameObject* jo = eng::find("JoystickConnecter"))
      if (auto* jc = jo->getComponent<JoystickConnecter>()) jc->PC = this;
    if (fc) {
      fc->Target = &gameObject();
      fc->vogan = ch.view;
      fc->vogan2 = 0;
    }
    move_speed = ch.speed * kSpeedPerUnit;
    if (ch.weapon >= 1) move_speed *= kWeaponSpeed;
    if (g && g->HM) {
      if (ch.shield >= 1) g->HM->addHP(1);
      if (ch.grade >= kMaxGrade) g->HM->addHP(1);
    }
    // The record's skills, after the base stats above and before the grade
    // bonuses below, so that a x1.1 speed and a x1.3 view act on the base
    // values, and random hit points replace the bonus points.
    if (auto sm = SkillManager::SM.get()) {
      for (int skill : {ch.skill1, ch.skill2, ch.skill3})
        if (skill >= 1) sm->SkillAdd(skill, this);
    } else {
      eng::logWarning("player: the scene has no skill catalogue; no skill granted");
    }
    skilladd_move_speed = static_cast<float>(ch.grade) * kGradeSpeed;
    if (fc) fc->vogan += static_cast<float>(ch.grade) * kGradeView;
    move_speed += skilladd_move_speed;
  } else {
    // 5. A remote copy shows only what changes its look: the sparkle, then
    // the kid's size.
    if (auto sm = SkillManager::SM.get())
      for (int skill : {ch.skill1, ch.skill2, ch.skill3})
        if (skill == kSparkleSkill) sm->SkillAdd(skill, this);
    for (int skill : {ch.skill1, ch.skill2, ch.skill3}) {
      if (skill == kKidSkill) transform().setLocalScale(transform().localScale() * kKidScale);
    }
    recivesc = transform().localScale().y;
  }

  // 6. The grade badge.
  if (eng::GameObject* badge = eng::instantiate(eng::cat("Player/Grade/", ch.grade), &transform())) {
    badge->transform().setLocalPosition({0, 0.2f, 0});
    badge->transform().setLocalScale({0.5f, 0.5f, 0.5f});
  }

  // 7. - 9.
  startRoutine("PlayerLoop");
  SetNameLevel(spawn.name, spawn.level);
  if (TM3) {
    auto vm = ViewManager::VM.get();
    const int r = Rating(ch);
    if (vm && r < static_cast<int>(vm->SS.size()))
      TM3->sprite = vm->SS[r];
    else
      eng::logWarning(eng::cat("player: no rating badge sprite ", r));
  }
}

std::vector<Player_Controller*> Player_Controller::OwnedBy(int actor) {
  std::vector<Player_Controller*> out;
  GameManager* g = gm();
  if (!g || !g->PM) return out;
  for (eng::Transform* t : g->PM->transform().children()) {
    eng::GameObject& o = t->gameObject();
    if (o.destroyRequested()) continue;
    auto* pc = o.getComponent<Player_Controller>();
    if (pc && pc->pv && pc->pv->ownerActor() == actor) out.push_back(pc);
  }
  return out;
}

int Player_Controller::Rating(const character& ch) {
  const float grade = static_cast<float>(ch.grade);
  long long s = 0;
  if (ch.skill1 >= 1) s += 1;
  if (ch.skill2 >= 1) s += 2;
  if (ch.skill3 >= 1) s += 3;
  s += ch.hp;
  if (ch.weapon >= 1) s += 1;
  if (ch.shield >= 1) s += 1;
  if (ch.view + grade * kGradeView > kViewRating) s += 1;
  if (ch.speed + grade * kGradeSpeedRating > kSpeedRating) s += 1;
  return static_cast<int>(std::clamp<long long>(s, 0, kMaxGrade));
}

// ---------------- identity and key ----------------

std::string Player_Controller::NameLevelText(int level, const std::string& name) {
  // The name comes from the player's own client and 3D texts are markup.
  return eng::cat("Lv.", level, "\n", ui::escapeMarkup(name));
}

void Player_Controller::ShowNameLevel() {
  const std::string text = NameLevelText(PlayerLevel, PlayerName);
  if (TM) TM->text = text;
  if (TM2) TM2->text = text;
}

void Player_Controller::SetNameLevel(const std::string& name, int level) {
  PlayerName = name;
  PlayerLevel = level;
  if (Mine)
    if (GameManager* g = gm()) g->PlayerName = name;
  if (TM) {
    TM->transform().setParent(&transform(), true);
    TM->transform().setLocalPosition({0, 0.9f, 0});
  }
  ShowNameLevel();
}

void Player_Controller::resetLevel(int level) {
  if (pv) {
    eng::ValueList& data = pv->instantiationData();
    if (data.size() < 3) data.resize(3);
    data[2] = level;
  }
  PlayerLevel = level;
  ShowNameLevel();
}

void Player_Controller::Key() {
  if (GameManager* g = gm()) g->setKey(true);
  Oncekey = false;
}

void Player_Controller::KeyOnce() {
  if (GameManager* g = gm()) g->setKey(true);
  Oncekey = true;
}

void Player_Controller::useKey() {
  if (GameManager* g = gm()) g->setKey(false);
  Oncekey = false;
}

// ---------------- loop ----------------

eng::Routine Player_Controller::PlayerLoop() {
  if (Mine) invokeRepeating("SendScale", kScaleReportPeriod, kScaleReportPeriod);
  while (true) {
    const float dt = eng::Time::fixedDeltaTime();
    if (!Mine) {
      eng::Transform& t = transform();
      eng::Vec3 s = t.localScale();
      if (s.y != recivesc) {
        const float k = std::min(1.0f, dt * kScaleSmoothing);
        s.x += (recivesc - s.x) * k;
        s.y += (recivesc - s.y) * k;
        s.z += (recivesc - s.z) * k;
        t.setLocalScale(s);
      }
    } else {
      if (!Alive) {
        DeadWaitTime -= dt;
        if (DeadWaitTime <= 0) {
          GameManager* g = gm();
          // A reusable key goes back into the maze where the player fell; a
          // one-use key is lost with the player.
          if (g && g->Key && !Oncekey) {
            const eng::Vec3 p = transform().position();
            eng::Transform* holder = nullptr;
            if (g->MM && g->MM->mh) holder = &g->MM->mh->transform();
            eng::instantiate("Map/Key", {p.x, 0, p.z}, eng::Quat{}, holder);
          }
          DeletePlayerSkill();
          if (auto vm = ViewManager::VM.get()) vm->inMenu();
          co_await eng::waitSeconds(kDeathRemovalWait);
          net::destroy(&gameObject());
          co_return;
        }
      } else {
        Fall(dt);
        if (!(gm() && gm()->MazeGoal)) {
          Playtime += dt;
          if (GTL) GTL->setText(std::to_string(static_cast<int>(Playtime)));
        }
      }
      eng::Vec3 p = transform().position();
      if (p.y < kFallLimit) {
        Alive = false;  // a fall: no death sound, animation or ad
      } else if (p.y > kHeightCeiling) {
        transform().setPosition({p.x, kHeightCapped, p.z});
      }
    }
    co_await eng::nextFixedStep();
  }
}

void Player_Controller::Fall(float dt) {
  if (heightHeld_) {
    heightHeld_ = false;
    fall_speed = 0;
    return;
  }
  fall_speed += kGravity * dt;
  const eng::Vec3 delta{0, -fall_speed * dt, 0};
  if (cc) {
    // Landing on a floor, a wall top or another solid ends the fall.
    cc->move(delta);
    if (cc->isGrounded()) fall_speed = 0;
  } else {
    transform().translate(delta, eng::Space::World);
  }
}

void Player_Controller::HoldHeight() {
  heightHeld_ = true;
  fall_speed = 0;
}

void Player_Controller::SendScale() {
  const float s = transform().localScale().y;
  if (s == sendsc) return;
  if (pv) pv->rpc("ReciveScale", net::Target::Others, s);
  sendsc = s;
}

// ---------------- movement ----------------

void Player_Controller::Control(float x, float y) {
  if (!Alive) return;
  const float a = move_speed + add_move_speed;
  // Poison swaps the stick's axes.
  const float dx = poison ? y : x;
  const float dz = poison ? x : y;
  const eng::Vec3 delta{dx * a, 0, dz * a};
  if (cc)
    cc->move(delta);
  else
    transform().translate(delta, eng::Space::World);
  const eng::Vec3 p = transform().position();
  transform().lookAt({p.x + dx, p.y, p.z + dz});
  if (AS2 && !AS2->isPlaying()) AS2->play();
  if (ani) ani->setFloat("Speed", 1);
}

void Player_Controller::Controld() {
  if (ani) ani->setFloat("Speed", 0);
}

// ---------------- damage and death ----------------

void Player_Controller::Hit(int n) {
  if (!Alive) return;
  if (shield && !shield->Cool) {
    // The shield takes the hit and starts its cool-down.
    shield->OnClicked();
    shield->Sound();
    return;
  }
  TakeDamage(n);
}

void Player_Controller::Hit(int n, net::NetworkView* v) {
  Hit(n);
  SendHitReport(v);
}

void Player_Controller::Maz(net::NetworkView* v) {
  SendHitReport(v);
}

void Player_Controller::SendHitReport(net::NetworkView* v) {
  if (!v || invincibility) return;
  v->rpc("Hitting", net::Target::All, PlayerName);
}

void Player_Controller::TakeDamage(int n) {
  if (invincibility) return;
  if (AS && aHit) {
    AS->clip = aHit;
    AS->play();
  }
  if (Particle) Particle->play();
  if (ani) ani->setBool("Hit", true);
  GameManager* g = gm();
  if (g && g->HM && g->HM->HPHit(-n)) Dead();
}

void Player_Controller::Dead() {
  if (!Alive) return;
  invoke("PlayDieSound", 0.5f);
  invoke("CallDeathAd", 1.0f);
  Alive = false;
  if (ani) ani->setBool("Alive", false);
}

void Player_Controller::PlayDieSound() {
  if (AS && aDie) {
    AS->clip = aDie;
    AS->play();
  }
}

void Player_Controller::CallDeathAd() {
  if (GameManager* g = gm()) g->ScheduleDeathAd();
}

void Player_Controller::PlayerStartPointWarp() {
  useKey();
  transform().setPosition(kStartPoint);
  fall_speed = 0;
  DeletePlayerSkill();
  Playtime = 0;
}

void Player_Controller::DeletePlayerSkill() {
  if (PS) {
    // Only this client's own network objects leave the room; anything else
    // found under the holder goes from this client only.
    const std::vector<eng::Transform*> children = PS->transform().children();
    for (eng::Transform* child : children) {
      eng::GameObject& obj = child->gameObject();
      auto* view = obj.getComponent<net::NetworkView>();
      if (view && view->isMine())
        net::destroy(&obj);
      else
        eng::destroy(&obj);
    }
  }
  if (GameManager* g = gm())
    if (g->ItemGrid) g->ItemGrid->transform().destroyChildren();
}

void Player_Controller::HPRegen(int) {
  GameManager* g = gm();
  if (g && g->HM) g->HM->HPHit(1);
}

// ---------------- remote calls ----------------

bool Player_Controller::FromOwner(const char* call) const {
  const int sender = net::currentMessage().senderActor;
  if (pv && sender == pv->ownerActor()) return true;
  eng::logDropped(eng::cat("player: ", call, " not from the owner"),
                  eng::cat("player: dropped \"", call, "\" on ", gameObject().name(), " from actor ", sender,
                           ", who does not own it"));
  return false;
}

void Player_Controller::DropCall(const char* call, const std::string& why) const {
  eng::logDropped(eng::cat("player: ", call, " refused"),
                  eng::cat("player: dropped \"", call, "\" on ", gameObject().name(), " from actor ",
                           net::currentMessage().senderActor, ": ", why));
}

void Player_Controller::KeepThrown(PeerRules::Throw kind, eng::GameObject& copy) {
  if (pv) PeerRules::here().Thrown(pv->ownerActor(), kind, copy);
}

std::string Player_Controller::ChatLine(const std::string& name, const std::string& text) {
  // Both the name and the text come from the speaking client.
  return "[FFB2D9]" + ui::escapeMarkup(name) + " : [FFFFFF]" + ui::escapeMarkup(text);
}

void Player_Controller::Chat(const std::string& text) {
  if (!FromOwner("Chat")) return;
  // The bubble shows the text as it was typed; the speaker's client refuses a
  // "[" there, so only a text that would open a colour tag changes.
  if (CT) CT->addText(BubbleText(text));
  if (GameManager* g = gm()) g->ChatAdd(ChatLine(PlayerName, text));
}

void Player_Controller::ReciveScale(float scale) {
  if (!FromOwner("ReciveScale")) return;
  if (!ValidScale(scale)) {
    DropCall("ReciveScale", eng::cat("scale ", scale));
    return;
  }
  recivesc = scale;
}

void Player_Controller::BombThrow(eng::Vec3 v) {
  if (!FromOwner("BombThrow")) return;
  if (!v.isFinite()) {
    DropCall("BombThrow", eng::cat("at ", v));
    return;
  }
  bombvector = v;
  // The caster's own copy places its bomb about when the others see it.
  if (Mine) {
    GameManager* g = gm();
    invoke("SpawnBomb", static_cast<float>(g ? g->Ping : 300) * 0.001f);
  } else {
    SpawnBomb();
  }
}

void Player_Controller::SpawnBomb() {
  eng::GameObject* bomb = eng::instantiate("Map/Bomb", bombvector, eng::Quat{});
  if (!bomb) return;
  if (auto* b = bomb->getComponent<Object_Bomb>()) b->pv = pv;
  pushUp(*bomb);
  KeepThrown(PeerRules::Throw::Bomb, *bomb);
}

void Player_Controller::TrapThrow(eng::Vec3 v) {
  if (!FromOwner("TrapThrow")) return;
  if (!v.isFinite()) {
    DropCall("TrapThrow", eng::cat("at ", v));
    return;
  }
  eng::GameObject* trap = eng::instantiate("Map/Object_Trap", v, eng::Quat{});
  if (!trap) return;
  if (auto* t = trap->getComponent<Object_Trap>()) t->pv = pv;
  pushUp(*trap);
  KeepThrown(PeerRules::Throw::Trap, *trap);
}

void Player_Controller::MushroomThrow(eng::Vec3 v) {
  if (!FromOwner("MushroomThrow")) return;
  if (!v.isFinite()) {
    DropCall("MushroomThrow", eng::cat("at ", v));
    return;
  }
  eng::GameObject* mushroom = eng::instantiate("Map/Object_Mushroom", v, eng::Quat{});
  if (!mushroom) return;
  if (auto* m = mushroom->getComponent<Object_Mushroom>()) m->pv = pv;
  pushUp(*mushroom);
  KeepThrown(PeerRules::Throw::Mushroom, *mushroom);
}

void Player_Controller::Gamefinish() {
  if (pv) pv->rpc("GamefinishAll", net::Target::All, PlayerName);
}

void Player_Controller::GamefinishAll(const std::string&) {
  if (!FromOwner("GamefinishAll")) return;
  if (!PeerRules::here().FirstFinish(pv->ownerActor())) {
    DropCall("GamefinishAll", "its finish was announced in this race already");
    return;
  }
  auto vm = ViewManager::VM.get();
  if (!vm || !vm->AlertText) return;
  // The finisher is the sender's player object, whatever name the call carries.
  const auto peer = UI_AlertText::From::Peer;
  vm->AlertText->addText(ui::escapeMarkup(PlayerName) + lang("Playerfinish"), 4.0f, peer);
  vm->AlertText->addText(lang("HurryUp"), 6.0f, peer);
}

void Player_Controller::Gatepass(int stage) {
  if (!FromOwner("Gatepass")) return;
  if (stage < kFirstGate || stage > kLastGate) {
    DropCall("Gatepass", eng::cat("stage ", stage));
    return;
  }
  if (!PeerRules::here().FirstGatepass(pv->ownerActor(), stage)) {
    DropCall("Gatepass", eng::cat("stage ", stage, " was passed in this race already"));
    return;
  }
  auto vm = ViewManager::VM.get();
  if (vm && vm->InfoText)
    vm->InfoText->addText(ui::escapeMarkup(PlayerName) + lang(eng::cat("gate", stage)), 4.0f,
                          UI_AlertText::From::Peer);
}

void Player_Controller::Hitting(const std::string& victim) {
  Player_Animation::ShowReportedHit(victim);
  // Any victim's client reports here; only the attacker's own copy acts, and
  // only on a report from the victim's own client while the local player is here.
  if (!Mine || !Alive || victim == PlayerName) return;
  if (!pv || !WorldObject::RewardCallPays("Hitting", victim, *pv)) return;
  // While the race runs the hit pays a coin that flies over the local player.
  WorldObject::PayHit(victim, true);
}

std::string Player_Controller::BubbleText(const std::string& text) {
  std::string out = text;
  std::replace(out.begin(), out.end(), '[', '(');
  return out;
}
