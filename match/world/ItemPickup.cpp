/*
 * Runs a maze item from lying, through being taken, to its removal, and hands out the reward. The
 * trigger only records the taker and, for the local player, calls Grant; MainLoop sees getItem on
 * its next pass and then floats or destroys the item. The two static helpers put a button or icon
 * into the HUD rows for Grant to use, and Item_Speed shows one such Grant.
 */
#include "match/world/ItemPickup.h"

#include <string_view>

#include "core/GameManager.h"
#include "core/LangManager.h"
#include "core/UI_AlertText.h"
#include "core/ViewManager.h"
#include "match/player/HPManager.h"
#include "match/player/Player_Controller.h"
#include "match/skills/MovementSkills.h"
#include "match/skills/SkillComponent.h"
#include "match/skills/SkillManager.h"
#include "match/skills/Skill_Cooltime.h"
#include "match/world/Item_Speed.h"

namespace {

GameManager* gm() {
  return GameManager::GM.get().get();
}

}  // namespace

// ---------------- pickup ----------------

void ItemPickup::onStart() {
  startRoutine("MainLoop");
}

void ItemPickup::onTriggerEnter(eng::Collider& other) {
  // The first player object to touch this copy closes it, even a remote one, so a later touch by
  // the local player grants nothing.
  if (getItem) return;
  Player_Controller* pc = PlayerOf(other);
  if (!pc) return;
  player = &pc->gameObject();
  getItem = true;
  if (IsLocal(*pc)) {
    if (auto* as = getComponent<eng::AudioSource>()) as->play();
    Grant(*pc);
  }
  if (Cube) eng::destroy(Cube.get());
}

eng::GameObject* ItemPickup::AddItemButton(const char* path, const char* name, Player_Controller& pc) {
  GameManager* g = gm();
  eng::GameObject* row = g ? g->ItemGrid.get() : nullptr;
  if (!row) {
    eng::logWarning("world: the scene has no item row");
    return nullptr;
  }
  // One button of a kind: a second item of it is used up for nothing.
  for (eng::Transform* t : row->transform().children()) {
    const eng::GameObject& b = t->gameObject();
    // A button used up in this frame is still a child, so it is skipped and does not block its
    // replacement. The test is on a prefix: one kind's name must not begin with another's.
    if (!b.destroyRequested() && std::string_view(b.name()).starts_with(name)) return nullptr;
  }
  auto sm = SkillManager::SM.get();
  if (!sm) {
    eng::logWarning("world: no skill catalogue to place an item button");
    return nullptr;
  }
  eng::GameObject* button = eng::instantiate(path, &row->transform());
  if (!button) return nullptr;
  eng::Transform& t = button->transform();
  t.setLocalPosition(sm->poisionItem(LiveChildCount(row)));
  t.setLocalScale({1, 1, 1});
  if (auto* skill = button->getComponent<SkillComponent>())
    skill->PC = &pc;
  else
    eng::logWarning(eng::cat("world: \"", path, "\" carries no skill component"));
  if (auto* sc = button->getComponent<Skill_Cooltime>()) {
    // Must be set before the button's onStart, which would otherwise switch its touch area off and
    // begin cooling.
    sc->cooltimeStart = false;
    sc->once = true;
  } else {
    eng::logWarning(eng::cat("world: \"", path, "\" carries no cool-down"));
  }
  return button;
}

eng::GameObject* ItemPickup::AddSpeedUp(Player_Controller& pc) {
  GameManager* g = gm();
  eng::GameObject* row = g ? g->SkillGridPassive.get() : nullptr;
  if (!row) {
    eng::logWarning("world: the scene has no passive row");
    return nullptr;
  }
  eng::GameObject* icon = eng::instantiate("Skill/Skill_SpeedUp", &row->transform());
  if (!icon) return nullptr;
  eng::Transform& t = icon->transform();
  t.setLocalPosition(SkillManager::poisionpassive(LiveChildCount(row)));
  t.setLocalScale({0.6f, 0.6f, 0.6f});
  if (auto* up = icon->getComponent<SkillSpeedUp>())
    up->PC = &pc;
  else
    eng::logWarning("world: \"Skill/Skill_SpeedUp\" carries no SkillSpeedUp");
  return icon;
}

// ---------------- the routine ----------------

bool ItemPickup::FloatStep() {
  // A taker that is gone takes the floating item with it.
  if (!player) {
    eng::destroy(&gameObject());
    return false;
  }
  transform().setPosition(player->transform().position() + kFloat);
  transform().rotate(v2);
  // Time runs only while floating. With a 0.02 s step, the 1 s lasts about 50 steps, or some 600
  // degrees of spin.
  time -= eng::Time::fixedDeltaTime();
  if (time > 0) return true;
  eng::destroy(&gameObject());
  return false;
}

eng::Routine ItemPickup::MainLoop() {
  while (true) {
    const bool near = IsNear();
    if (getItem) {
      if (near || floatWhileFar) {
        if (!FloatStep()) co_return;
        co_await eng::nextFixedStep();
      } else {
        // Taken far from the camera's target: nobody here is looking.
        eng::destroy(&gameObject());
        co_return;
      }
    } else if (near) {
      if (spinWhileLying) transform().rotate(v);
      co_await eng::nextFixedStep();
    } else {
      // A sleeping item notices a taker only when it wakes, so with a wait of 0.5 s it can linger
      // that long after the touch.
      co_await eng::waitSeconds(lyingFarWait);
    }
  }
}

// ---------------- the speed item ----------------

void Item_Speed::onStart() {
  // A draw above 2 makes the speed-up (type 1), the rest the heal (type 0). It comes before the
  // base onStart, so the matching model shows from the start.
  type = eng::R(0, 12) > 2 ? 1 : 0;
  if (blue) blue->setActive(type == 1);
  if (red) red->setActive(type == 0);
  ItemPickup::onStart();
}

void Item_Speed::Grant(Player_Controller& pc) {
  if (type == 1) {
    AddSpeedUp(pc);
    return;
  }
  GameManager* g = gm();
  if (g && g->HM) g->HM->healHP(1);
  auto vm = ViewManager::VM.get();
  auto lm = LangManager::LM.get();
  // Without a language manager the raw key is shown instead of its text.
  if (vm && vm->AlertText2)
    vm->AlertText2->addText(lm ? lm->getLang("hpregen") : "hpregen", kHealAlertSeconds);
}
