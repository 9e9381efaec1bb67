// Object_RollerBox: the sliding block of the maze objects "Map/RotateBlock" and
// "Map/RotateSpikeBlock". The maze builder sets `type` from the cell code
// (rotate block -10 - type, rotate spike block -20 - type); the glide itself comes
// with the block's own behaviour.
#pragma once

#include <array>

#include "platform/engine/engine.h"

class Object_RollerBox : public eng::Component {
 public:
  int direction = 0;              // 0: towards the first end point, 1: towards the second
  int type = 0;                   // 0..5: along x for 0..2, along z for 3..5
  float waittime = 0;             // length of one leg, seconds
  float time = 0;                 // seconds spent in the current leg
  bool sound = false;             // play the sliding sound at the next step
  bool rote = false;              // near in this step
  std::array<eng::Vec3, 5> vv{};  // p, p + x, p - x, p + z, p - z (p: the position at start)
};
