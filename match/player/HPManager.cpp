/*
 * Changes the points and the maximum, then redraws all ten icons from both.
 */
#include "match/player/HPManager.h"

#include <algorithm>

void HPManager::setHP(int hp) {
  hitpoint = MaxHP = hp;
  if (hp > 5) hitpoint = 5;
  MaxSetting();
}

void HPManager::addHP(int n) {
  hitpoint += n;
  MaxHP += n;
  MaxSetting();
}

bool HPManager::HPHit(int d) {
  hitpoint = std::min(hitpoint + d, 5);
  MaxSetting();
  return hitpoint < 1;
}

void HPManager::healHP(int h) {
  if (hitpoint >= MaxHP) return;
  hitpoint += h;
  MaxSetting();
}

void HPManager::MaxSetting() {
  for (int i = 0; i < 5; ++i)
    if (HP[i]) HP[i]->setActive(i < hitpoint);
  // With 3 points of 5, full icons 0 to 2 and empty icons 8 and 9 show.
  for (int k = 0; k < 5; ++k)
    if (HP[5 + k]) HP[5 + k]->setActive(hitpoint <= k && k < MaxHP);
}
