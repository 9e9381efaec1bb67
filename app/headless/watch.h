// What a person watching this headless client would see of the race, printed
// as it happens: the alerts as they come up on the three alert labels, and the
// rank board (when a player finishes, and otherwise at most every 15 s of game
// time when it has changed). Colour tags are left out.
#pragma once

#include <string>

#include "platform/engine/engine.h"

namespace headless {

class Watcher {
 public:
  explicit Watcher(eng::World& world) : world_(world) {}
  // Once a frame, with the world current.
  void update();

  static constexpr double kBoardPeriod = 15;

 private:
  eng::World& world_;
  std::string alert_, alert2_, info_, board_;
  int finished_ = 0;
  double boardAt_ = -1e9;
};

}  // namespace headless
