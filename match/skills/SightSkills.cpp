#include "match/skills/SightSkills.h"

#include "core/UI_AlertText.h"
#include "core/ViewManager.h"
#include "match/player/Follow_Camera.h"
#include "match/player/Player_Controller.h"
#include "match/skills/Skill_Cooltime.h"

namespace {

// The camera goes back to the own player at the own player's height (to its
// own spectating when that player object is gone).
void backToOwnPlayer(Follow_Camera& fc, const eng::Ref<Player_Controller>& pc,
                     std::optional<float> ownvogan) {
  fc.Target = pc ? &pc->gameObject() : nullptr;
  fc.vogan2 = 0;
  if (pc && ownvogan) fc.vogan = *ownvogan;
}

}  // namespace

// ---------------- hawk-eye ----------------

void Skill_Hawkeye::eye() {
  FindSC();
  if (!FC) FC = MainFollowCamera();
  if (eyetime > 0) return;
  PlayOwnSound();
  eyetime = kTime;
  s = true;
  startRoutine("EffectLoop");
  if (SC) SC->OnClicked();
  ButtonSkill();
}

eng::Routine Skill_Hawkeye::EffectLoop() {
  while (s) {
    if (eyetime > 0) {
      // The first run, inside the press, counts the frame's time; the later
      // runs one fixed step each.
      eyetime -= eng::Time::deltaTime();
      if (FC) FC->vogan2 = kHeight;
    } else {
      if (FC) FC->vogan2 = 0;
      s = false;
    }
    co_await eng::nextFixedStep();
  }
}

// ---------------- observation ----------------

void Skill_ViewAnother::onStart() {
  PlayerManager = eng::find("PlayerManager");
  if (Follow_Camera* fc = MainFollowCamera()) ownvogan = fc->vogan;
}

void Skill_ViewAnother::eye() {
  if (!PlayerManager) PlayerManager = eng::find("PlayerManager");
  FindSC();
  if (!FC) FC = MainFollowCamera();
  if (eyetime > 0) return;
  i = 0;
  eng::GameObject* pick = PickOtherPlayer();
  if (FC) FC->Target = pick;
  eyetime = kTime;
  s = true;
  startRoutine("EffectLoop");
  if (SC) SC->OnClicked();
  ButtonSkill();
}

eng::GameObject* Skill_ViewAnother::PickOtherPlayer() {
  const int n = PlayerManager ? PlayerManager->transform().childCount() : 0;
  if (n <= 0) {
    // Not even the caster's own object: nobody to follow.
    Alert2("noviewanother", kNobodyAlertSeconds);
    return nullptr;
  }
  while (true) {
    ++i;
    eng::GameObject& pick = PlayerManager->transform().child(eng::R(0, n))->gameObject();
    if (i >= kPicks) {
      Alert2("noviewanother", kNobodyAlertSeconds);
      return &pick;
    }
    // Without a caster (its object is gone) every pick is another player.
    if (!PC || !eng::nearlyEqual(pick.transform().position(), PC->transform().position())) {
      if (FC) FC->vogan2 = kHeight;
      auto vm = ViewManager::VM.get();
      if (UI_AlertText* alert = vm ? vm->AlertText2.get() : nullptr) {
        const auto* other = pick.getComponent<Player_Controller>();
        alert->addText((other ? other->PlayerName : std::string()) + Lang("viewanother"), kNameAlertSeconds);
      }
      PlayOwnSound();
      return &pick;
    }
  }
}

eng::Routine Skill_ViewAnother::EffectLoop() {
  while (s) {
    if (eyetime > 0) {
      eyetime -= eng::Time::deltaTime();
    } else {
      if (FC) backToOwnPlayer(*FC, PC, ownvogan);
      s = false;
    }
    co_await eng::nextFixedStep();
  }
}

// ---------------- key observation ----------------

void Skill_ViewKey::onStart() {
  if (Follow_Camera* fc = MainFollowCamera()) ownvogan = fc->vogan;
}

void Skill_ViewKey::Key() {
  if (FindSC()) SC->OnClicked();
  if (!FC) FC = MainFollowCamera();
  s = true;
  if (!key) key = eng::World::current().findWithTag("Object_Key");
  eyetime = kTime;
  ButtonSkill();
  if (!key) return;  // no key in the scene: the camera stays as it is
  if (FC) FC->Target = key;
  PlayOwnSound();
  startRoutine("EffectLoop");
}

eng::Routine Skill_ViewKey::EffectLoop() {
  while (s) {
    if (eyetime > 0) {
      eyetime -= eng::Time::deltaTime();
      if (FC) FC->vogan2 = kHeight;
    } else {
      if (FC) backToOwnPlayer(*FC, PC, ownvogan);
      s = false;
    }
    co_await eng::nextFixedStep();
  }
}
