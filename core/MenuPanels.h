// The small pieces of the menu's user interface: the profile screen, the
// rename panel's cost label, open and close hooks, and two scene helpers (a
// one-line input label, objects meant for one phone platform only).
#pragma once

#include "platform/engine/engine.h"

namespace ui {
class Label;
}

// The profile screen: level and its skill-selection bonus, the clear counts of
// stages 5 to 7 and of the whole maze, their best times, level and name.
// Refreshed each time it is shown.
class MyInfo : public eng::Component {
 public:
  eng::Ref<ui::Label> L, C1, C2, C3, C4, CT1, CT2, CT3, CT4, Level, Name;
  void onEnable() override;
};

// The rename cost, "x" + 300 times the rename count, each time it is shown.
class UI_NameGold : public eng::Component {
 public:
  void onEnable() override;
};

// Shows and hides the rename panel.
class UI_NameIcon : public eng::Component {
 public:
  eng::Ref<eng::GameObject> NamePanel;
  void setActive();
  void setActivefalse();
  ENG_METHODS(UI_NameIcon, ENG_METHOD(setActive), ENG_METHOD(setActivefalse))
};

// Hides the object that carries it.
class UI_NickChane : public eng::Component {
 public:
  void setDimiss();
  ENG_METHODS(UI_NickChane, ENG_METHOD(setDimiss))
};

// Keeps the label on its object to one line.
class UI_Input : public eng::Component {
 public:
  void onStart() override;
};

// Removes its object unless the program runs on the phone platform the object
// is meant for (iphoneicon: the iPhone; otherwise Android).
class IPhonDelete : public eng::Component {
 public:
  bool iphoneicon = false;
  void onStart() override;
};
