/*
 * Turns a press into a cool-down, a timer icon in the passive row and an aura carried by the
 * player. The button hands its PC to the icon's timer, and that timer, not the button, raises and
 * lowers the player's invincibility flag. Without a passive row the press still starts the
 * cool-down but protects nobody.
 */
#include "match/skills/Skill_invincibility.h"

#include "core/GameManager.h"
#include "match/player/Player_Controller.h"
#include "match/skills/SkillManager.h"
#include "match/skills/Skill_Cooltime.h"

void skill_invincibility_button::Snake() {
  if (FindSC()) SC->OnClicked();
  ButtonSkill();
  auto gm = GameManager::GM.get();
  eng::GameObject* row = gm ? gm->SkillGridPassive.get() : nullptr;
  if (!row) {
    eng::logWarning("skills: the scene has no passive row for the invincibility timer");
    return;
  }
  if (eng::GameObject* icon = eng::instantiate("Skill/Skill_invincibility_icon", &row->transform())) {
    if (auto* timer = icon->getComponent<Skill_invincibility>())
      timer->PC = PC;
    else
      eng::logWarning("skills: the invincibility icon carries no timer");
    // The new icon is already a child of the row and is counted: after two live icons it takes
    // place 3.
    icon->transform().setLocalPosition(SkillManager::poisionpassive(LiveChildCount(row)));
    icon->transform().setLocalScale({kIconScale, kIconScale, kIconScale});
  }
  PlayOwnSound();
  // The aura goes with the player object.
  if (eng::GameObject* aura = eng::instantiate("Map/invincibility", &row->transform())) {
    if (PC) {
      aura->transform().setParent(&PC->transform(), false);
      aura->transform().setLocalPosition({0, 0, 0});
      aura->transform().setLocalScale({kAuraScale, kAuraScale, kAuraScale});
    } else {
      eng::destroy(aura);
    }
  }
}

void Skill_invincibility::onStart() {
  startRoutine("MainLoop");
}

eng::Routine Skill_invincibility::MainLoop() {
  while (true) {
    if (time > 0) {
      time -= eng::Time::deltaTime();
      // Set again on each step, so a clear from elsewhere does not last while time remains.
      if (PC) PC->invincibility = true;
    } else {
      if (PC) PC->invincibility = false;
      eng::destroy(&gameObject());
      co_return;
    }
    co_await eng::nextFixedStep();
  }
}
