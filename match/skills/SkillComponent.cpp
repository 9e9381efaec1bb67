#include "match/skills/SkillComponent.h"

#include "core/SoundManager.h"
#include "match/player/Player_Controller.h"
#include "match/skills/Skill_Cooltime.h"

Skill_Cooltime* SkillComponent::FindSC() {
  if (!SC) SC = getComponent<Skill_Cooltime>();
  return SC.get();
}

void SkillComponent::ButtonSkill() {
  if (auto sm = SoundManager::SM.get()) sm->ButtonSkill();
}

void SkillComponent::PlayOwnSound() {
  if (auto* as = getComponent<eng::AudioSource>()) as->play();
}

void SkillComponent::MovePlayer(Player_Controller& pc, eng::Vec3 delta) {
  if (pc.cc)
    pc.cc->move(delta);
  else
    pc.transform().translate(delta, eng::Space::World);
}
