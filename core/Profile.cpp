/*
 * Shows gold, level and key state, and plays out a gold reward. Object_UIGold::Setting books the
 * reward and raises the flag its routine waits for; the routine counts until DestroySelf writes
 * the real total and removes the object.
 */
#include "core/Profile.h"

#include "core/GameManager.h"
#include "core/PrefsManager.h"
#include "platform/store/prefs.h"
#include "platform/ui/ui.h"

void GoldManager::onStart() {
  UL = getComponent<ui::Label>();
  const int key = GameManager::GM ? GameManager::GM->SecretKey : GameManager::SecretKeySetting();
  // The store holds the gold plus the key; using the key as the default makes a missing entry read
  // as 0.
  setGold("x " + std::to_string(store::SecurePrefs::GetInt(PrefsManager::PrefsGold, key) - key));
}

void GoldManager::setGold(const std::string& text) {
  if (UL) UL->setText(text);
}

void Level_Slider::setLevel(int level, float fraction) {
  if (UL) UL->setText("Level." + std::to_string(level));
  if (auto* bar = getComponent<ui::Slider>()) bar->setValue(fraction);
}

void KeyManager::setKeyView(bool held) {
  if (Key) Key->setActive(held);
}

void Object_UIGold::Setting(int amount) {
  if (UL) UL->setText(std::to_string(amount));
  gold = setgold = amount;
  auto gm = GameManager::GM.get();
  if (gm) {
    // Read before the reward is added, so the label counts up from the old total.
    cgold = gm->getGold();
    gm->setaddGold(amount);
  }
  gets = true;
}

void Object_UIGold::onStart() {
  startRoutine(CountRoutine());
}

eng::Routine Object_UIGold::CountRoutine() {
  while (true) {
    if (gets) {
      if (time > 0) {
        time -= eng::Time::fixedDeltaTime();
      } else {
        --gold;
        if (gold % 4 == 0 && AS) AS->play();
        // A reward of 3 on top of 100 shows 100, 101, 102 here; DestroySelf supplies the final
        // 103.
        if (auto gm = GameManager::GM.get()) gm->setaddGoldText(cgold);
        ++cgold;
        if (UL) UL->setText(std::to_string(gold));
      }
      if (gold <= 0) {
        // The routine keeps looping, so clearing the flag is what keeps DestroySelf from being
        // scheduled again on each step.
        gets = false;
        invoke("DestroySelf", 1.0f);
      }
    }
    co_await eng::nextFixedStep();
  }
}

void Object_UIGold::DestroySelf() {
  if (auto gm = GameManager::GM.get()) gm->setaddGoldText(gm->getGold());
  eng::destroy(&gameObject());
}
