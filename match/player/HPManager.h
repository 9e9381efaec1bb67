// Hit points of the local player, shown as a row of hearts: full hearts for the
// points left, empty ones up to the maximum (five icons of each kind exist).
// Only setHP and HPHit cap the points at 5; there is no lower bound.
#pragma once

#include <array>

#include "platform/engine/engine.h"

class HPManager : public eng::Component {
 public:
  // 0..4 full hearts, 5..9 empty hearts (empty heart k is element 5 + k).
  std::array<eng::Ref<eng::GameObject>, 10> HP;
  int hitpoint = 1;
  int MaxHP = 1;

  void setHP(int hp);
  void addHP(int n);
  // Applies d (negative for damage); true when no point is left.
  bool HPHit(int d);
  void healHP(int h);
  int getHP() const { return hitpoint; }
  void MaxSetting();
};
