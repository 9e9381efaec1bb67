#include "match/skills/Skill_Warp.h"

#include "core/GameManager.h"
#include "match/maze/MazeManager.h"
#include "match/player/Player_Controller.h"
#include "match/skills/Skill_Cooltime.h"

void Skill_Warp::onStart() {
  PlayerManager = eng::find("PlayerManager");
  if (PC) vv = PC->transform().localScale();
}

eng::GameObject* Skill_Warp::FindTarget(const eng::GameObject& holder, eng::Vec3 from) {
  for (eng::Transform* child : holder.transform().children()) {
    const eng::Vec3 p = child->position();
    if (eng::nearlyEqual(p, from)) continue;  // the caster's own object, or one standing on it
    if (!(p.z < kMaxTargetZ)) continue;
    const float d = eng::distance(p, from);
    if (d > kNearest && d < kFarthest) return &child->gameObject();
  }
  return nullptr;
}

void Skill_Warp::Warp() {
  if (!PlayerManager) PlayerManager = eng::find("PlayerManager");
  FindSC();
  if (!PC) return;  // the player object is gone: nobody to move
  const eng::Vec3 from = PC->transform().position();

  auto gm = GameManager::GM.get();
  if (gm && gm->MM && from.z > gm->MM->GatePoint[kLastGate].z) {
    Alert2("warp3stage", kAlertSeconds);
    return;
  }

  v = PlayerManager ? FindTarget(*PlayerManager, from) : nullptr;
  if (!v) {
    Alert2("notwarp", kAlertSeconds, true);
    return;
  }
  if (SC) SC->OnClicked();
  wa = true;
  w = false;
  PC->transform().setLocalScale(vv);
  x = vv.x;
  // One warp at a time (the cool-down outlasts a warp; this only guards a
  // template whose cool-down does not).
  if (loop_) stopRoutine(loop_);
  loop_ = startRoutine("WarpLoop");
  ButtonSkill();
}

void Skill_Warp::SetWidth(float width) {
  eng::Vec3 s = PC->transform().localScale();
  PC->transform().setLocalScale({width, s.y, width});
}

eng::Routine Skill_Warp::WarpLoop() {
  while (wa) {
    if (!PC) {
      wa = false;
      break;
    }
    const float dt = eng::Time::fixedDeltaTime();
    if (!w) {
      if (x >= kShrunk) {
        x -= kRate * dt;
        SetWidth(x);
      } else {
        if (v) {
          PlayOwnSound();
          PC->transform().setPosition(v->transform().position());
        } else {
          // The target left while the caster shrank: no jump, the caster
          // grows back where it stands.
          Alert2("notwarp", kAlertSeconds, true);
        }
        w = true;
      }
    } else {
      if (x <= kGrown) {
        x += kRate * dt;
        SetWidth(x);
      } else {
        PC->transform().setLocalScale(vv);
        wa = false;
      }
    }
    co_await eng::nextFixedStep();
  }
  loop_ = {};
}
