/*
 * A cast press runs Begin, which fills the skill's v, then Spawn and ButtonSkill; it ends early
 * only when Begin finds no player. A throw press checks PC itself, because Throw uses it
 * unchecked, and names the remote call to send. A failed spawn or a missing network view is
 * logged, but the cool-down has been started by then and ButtonSkill still runs.
 */
#include "match/skills/CastSkills.h"

#include "match/player/Player_Controller.h"
#include "match/skills/Skill_Cooltime.h"
#include "platform/net/net.h"

namespace {

constexpr int kGroup = 0;  // interest group of the cast objects

}  // namespace

// ---------------- cast objects ----------------

eng::GameObject* CastSkill::Spawn(const char* path, eng::Vec3 p, eng::Quat rotation) {
  eng::GameObject* obj = net::instantiate(path, p, rotation, kGroup);
  if (!obj) {
    eng::logWarning(eng::cat("skills: could not cast \"", path, "\""));
    return nullptr;
  }
  // Without a skill holder the object is still cast and returned, just not parented here.
  if (PC && PC->PS) obj->transform().setParent(&PC->PS->transform(), true);
  return obj;
}

// *v is written only when this returns true. A missing cool-down component does not stop the cast.
bool CastSkill::Begin(float height, eng::Vec3* v) {
  if (!PC) return false;
  if (Skill_Cooltime* sc = FindSC()) sc->OnClicked();
  // The height is absolute: a caster at (2.5, 0.7, -3.5) casts a cloud at (2.5, 1.5, -3.5).
  const eng::Vec3 p = PC->transform().position();
  *v = {p.x, height, p.z};
  return true;
}

void Skill_Snake::Snake() {
  if (!Begin(0, &v)) return;
  SpawnSnake();
  ButtonSkill();
}

// Uses the v left by the last Begin, so a call on its own casts at the previous point, or at the
// origin before any press.
void Skill_Snake::SpawnSnake() {
  Spawn("Map/Player_Snake", v, eng::Quat{});
}

void Skill_Spike::Spike() {
  if (!Begin(0, &v)) return;
  if (eng::GameObject* obj = Spawn("Map/Player_Spike", v, eng::Quat{})) {
    // The caster's own copy of the group starts with its second spike off.
    eng::Transform* second = obj->transform().childCount() > 1 ? obj->transform().child(1) : nullptr;
    auto* box = second ? second->gameObject().getComponent<eng::BoxCollider>() : nullptr;
    if (box)
      box->setEnabled(false);
    else
      eng::logWarning("skills: the cast spike has no second spike with a box collider");
  }
  ButtonSkill();
}

void Skill_Fire::Fire() {
  if (!Begin(0, &v)) return;
  Spawn("Map/Player_Fire", v, eng::Quat{});
  ButtonSkill();
}

void Skill_Cloud::Cloud() {
  if (!Begin(kHeight, &v)) return;
  Spawn("Map/Object_Cloud", v, eng::Quat{});
  ButtonSkill();
}

void Skill_UpDownWall::Wall() {
  if (!Begin(kHeight, &v)) return;
  // The wall stands across the caster's way.
  Spawn("Map/UpDownWall", v, PC->transform().rotation());
  ButtonSkill();
}

// ---------------- throws ----------------

void ThrowSkill::Throw(const char* call) {
  if (Skill_Cooltime* sc = FindSC()) sc->OnClicked();
  if (!PC->pv) {
    eng::logWarning(eng::cat("skills: no network view to send \"", call, "\" on"));
    return;
  }
  const eng::Vec3 p = PC->transform().position();
  // Here the height is relative: a caster at y 0.5 throws from y 1.5. This client's copy also
  // comes from the call, so none is made here.
  PC->pv->rpc(call, net::Target::All, eng::Vec3{p.x, p.y + kThrowHeight, p.z});
}

void Skill_Bomb::Bomb() {
  if (!PC) return;
  ButtonSkill();
  Throw("BombThrow");
}

void Skill_Trap::Trap() {
  if (!PC) return;
  Throw("TrapThrow");
  ButtonSkill();
}

void Skill_Mushroom::Mushroom() {
  if (!PC) return;
  Throw("MushroomThrow");
  ButtonSkill();
}
