// The components that show the player's profile: the gold label, the level
// label with its exp bar, the key-held icon, and the gold counter that counts a
// reward up on the gold label one coin per fixed step.
#pragma once

#include <string>

#include "platform/engine/engine.h"

namespace ui {
class Label;
class Slider;
}  // namespace ui

class GoldManager : public eng::Component {
 public:
  eng::Ref<ui::Label> UL;
  void onStart() override;
  void setGold(const std::string& text);
};

// The level label ("Level." + level) and the exp bar, a slider on the same object.
class Level_Slider : public eng::Component {
 public:
  eng::Ref<ui::Label> UL;
  void setLevel(int level, float fraction);
};

class KeyManager : public eng::Component {
 public:
  eng::Ref<eng::GameObject> Key;  // shown while a key is held
  void setKeyView(bool held);
};

// On the gold counter templates "UI/UILevelUpGold" and "UI/UIGold": the reward
// is stored at once; after a pause the gold label counts up from the old total
// while the counter counts down, and 1 s after the last coin the label shows the
// stored total and the counter goes.
class Object_UIGold : public eng::Component {
 public:
  eng::Ref<ui::Label> UL;
  float time = 1.5f;
  int gold = 5;
  int setgold = 5;
  int cgold = 0;
  bool gets = false;
  eng::Ref<eng::AudioSource> AS;

  void onStart() override;
  void Setting(int amount);
  void DestroySelf();
  eng::Routine CountRoutine();

  ENG_METHODS(Object_UIGold, ENG_METHOD(Setting), ENG_METHOD(DestroySelf), ENG_METHOD(CountRoutine))
};
