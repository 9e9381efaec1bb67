/*
 * Both press handlers make local objects from templates and log a missing one. The maze's keymake
 * flag links the key-making buttons: KeyMaker sets it and onStart reads it. The pointer runs on
 * its own routine, which turns it, ages it and finally destroys it.
 */
#include "match/skills/KeySkills.h"

#include "core/GameManager.h"
#include "match/maze/MazeManager.h"
#include "match/player/Player_Controller.h"
#include "match/skills/Skill_Cooltime.h"
#include "platform/ui/ui.h"

// ---------------- key making ----------------

void Skill_KeyMaker::onStart() {
  auto gm = GameManager::GM.get();
  if (!gm || !gm->MM || !gm->MM->keymake) return;
  if (FindSC()) {
    SC->exestart = false;
    if (SC->bc) SC->bc->setEnabled(false);
  }
}

void Skill_KeyMaker::KeyMaker() {
  ButtonSkill();
  // Called for SC, which is used further down.
  FindSC();
  auto gm = GameManager::GM.get();
  // Checked before OnClicked, so a refused press starts no cool-down and does not use up a one-use
  // button.
  if (gm && gm->Key) {
    Alert2("keyexist", kKeyExistSeconds);
    return;
  }
  if (!PC) return;  // no player to drop it for
  if (SC) SC->OnClicked();
  // Under the maze holder, so that a key nobody took goes with the maze.
  eng::Transform* holder = gm && gm->MM && gm->MM->mh ? &gm->MM->mh->transform() : nullptr;
  if (!eng::instantiate("Map/KeyOnce", PC->transform().position(), eng::Quat{}, holder))
    eng::logWarning("skills: no template \"Map/KeyOnce\" for the key maker");
  if (gm && gm->MM) gm->MM->keymake = true;
}

// ---------------- find key ----------------

void Skill_FindKey::Key() {
  if (!PC) return;
  if (FindSC()) SC->OnClicked();
  if (!eng::instantiate("Map/FindKey", &PC->transform(), eng::Vec3{0, 0, 0}))
    eng::logWarning("skills: no template \"Map/FindKey\" for the key finder");
  ButtonSkill();
}

// Falls back to its own object when there is no parent, so turning and removal still have a
// target.
eng::GameObject& Object_FindKey::Root() const {
  eng::Transform* parent = transform().parent();
  return parent ? parent->gameObject() : gameObject();
}

void Object_FindKey::onStart() {
  startRoutine("EffectLoop");
}

eng::Routine Object_FindKey::EffectLoop() {
  while (true) {
    // Searched in each step while there is no key, so one that appears later is still picked up.
    if (!Key) Key = eng::World::current().findWithTag("Object_Key");
    if (Key) Root().transform().lookAt(Key->transform().position());
    time += eng::Time::fixedDeltaTime();
    if (time > kLifetime) {
      // The root takes this component with it, so the routine ends here rather than waiting for
      // another step.
      eng::destroy(&Root());
      co_return;
    }
    co_await eng::nextFixedStep();
  }
}
