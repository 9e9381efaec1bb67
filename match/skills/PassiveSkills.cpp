#include "match/skills/PassiveSkills.h"

#include <algorithm>

#include "core/GameManager.h"
#include "match/player/HPManager.h"
#include "match/player/Player_Controller.h"
#include "match/skills/Skill_Cooltime.h"

// ---------------- block passing ----------------

namespace {

eng::BoxCollider* boxOf(eng::Collider& c) {
  if (auto* box = dynamic_cast<eng::BoxCollider*>(&c)) return box;
  return c.gameObject().getComponent<eng::BoxCollider>();
}

}  // namespace

bool BlockPassSkill::Passes(const eng::GameObject& block) const {
  return std::find(tags_.begin(), tags_.end(), std::string_view(block.tag())) != tags_.end();
}

void BlockPassSkill::onTriggerEnter(eng::Collider& other) {
  if (!Passes(other.gameObject())) return;
  // Without an icon to cool (a template that lacks it) the skill is always ready.
  if (SC && SC->Cool) return;
  if (SC) SC->OnClicked();
  PlayOwnSound();
  if (breaks_) {
    // Gone for the rest of the maze, on this client only.
    eng::destroy(&other.gameObject());
    return;
  }
  if (eng::BoxCollider* box = boxOf(other)) {
    box->setTrigger(true);
    std::erase_if(opened_, [box](const eng::Ref<eng::BoxCollider>& r) { return !r || r.get() == box; });
    opened_.emplace_back(box);
  }
}

void BlockPassSkill::onTriggerExit(eng::Collider& other) {
  if (breaks_ || !Passes(other.gameObject())) return;
  if (eng::BoxCollider* box = boxOf(other)) {
    box->setTrigger(false);
    std::erase_if(opened_, [box](const eng::Ref<eng::BoxCollider>& r) { return !r || r.get() == box; });
  }
}

void BlockPassSkill::onDisable() {
  for (const eng::Ref<eng::BoxCollider>& box : opened_)
    if (box) box->setTrigger(false);
  opened_.clear();
}

// ---------------- random speed ----------------

void Skill_RandomSpeed::onStart() {
  invokeRepeating("SecondTick", kTick, kTick);
}

void Skill_RandomSpeed::SecondTick() {
  FindSC();
  if (SC && SC->Cool) return;
  if (!PC) return;
  // The whole base speed is replaced: the weapon's and the base-speed skill's
  // factors are lost, the grade bonus stays.
  PC->move_speed = eng::F(kSlowest, kFastest) + PC->skilladd_move_speed;
  if (SC) SC->OnClicked();
}

// ---------------- HP recovery ----------------

void Skill_Hpregen::onStart() {
  invokeRepeating("SecondTick", kTick, kTick);
}

void Skill_Hpregen::SecondTick() {
  FindSC();
  auto gm = GameManager::GM.get();
  HPManager* hm = gm ? gm->HM.get() : nullptr;
  if (!hm || !PC) return;  // no player of this icon's to heal
  if (hm->hitpoint < hm->MaxHP && !detect) {
    detect = true;
    re = 0;
    if (SC) SC->OnClicked();
  }
  const bool cooling = SC && SC->Cool;
  if (!cooling && re >= kWait) {
    // The heal goes only up to the maximum: hit points refilled meanwhile get
    // nothing more, but the count still ends with its sound and alert.
    detect = false;
    re = 0;
    hm->healHP(1);
    PlayOwnSound();
    Alert2("hpregen", kAlertSeconds);
    return;
  }
  if (detect && re < kWait) ++re;
}
