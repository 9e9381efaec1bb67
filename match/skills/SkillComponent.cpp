/*
 * Gives the skill components shared access to sounds, camera, texts and alerts, and does without a
 * manager or component that is absent instead of failing.
 */
#include "match/skills/SkillComponent.h"

#include "core/GameManager.h"
#include "core/LangManager.h"
#include "core/SoundManager.h"
#include "core/UI_AlertText.h"
#include "core/ViewManager.h"
#include "match/player/Follow_Camera.h"
#include "match/player/Player_Controller.h"
#include "match/skills/Skill_Cooltime.h"

Skill_Cooltime* SkillComponent::FindSC() {
  // An SC set from outside, such as the icon's cool-down linked to a carried object, is kept.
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
  // Without a character controller the move is a plain shift in world space, with no collision
  // test.
  if (pc.cc)
    pc.cc->move(delta);
  else
    pc.transform().translate(delta, eng::Space::World);
}

Follow_Camera* SkillComponent::MainFollowCamera() {
  if (eng::Camera* cam = eng::Camera::main())
    if (auto* fc = cam->getComponent<Follow_Camera>()) return fc;
  // Reached when there is no main camera or it carries no follower.
  auto gm = GameManager::GM.get();
  return gm ? gm->FC.get() : nullptr;
}

std::string SkillComponent::Lang(const std::string& key) {
  auto lm = LangManager::LM.get();
  return lm ? lm->getLang(key) : key;
}

void SkillComponent::Alert2(const std::string& key, float seconds, bool onlyWhenFewWait) {
  auto vm = ViewManager::VM.get();
  UI_AlertText* alert = vm ? vm->AlertText2.get() : nullptr;
  if (!alert) return;
  if (onlyWhenFewWait)
    alert->addTextDonstart(Lang(key), seconds);
  else
    alert->addText(Lang(key), seconds);
}
