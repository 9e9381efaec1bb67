// Object_RollerBox: the sliding block of the maze objects "Map/RotateBlock" and
// "Map/RotateSpikeBlock", which the maze builder puts into wall cells and makes
// children of the maze's object holder. The builder sets `type` from the cell
// code (rotate block -10 - type, rotate spike block -20 - type). The block
// glides one unit to one side of its cell and back, along x for types 0 to 2
// and along z for types 3 to 5, slowing as it nears each end; a leg lasts 4, 6
// or 8 s by type, and the sliding sound plays at the start of every leg but the
// first. It slides only while the camera's target is near (the distance rule).
#pragma once

#include <array>

#include "match/world/WorldObject.h"

class Object_RollerBox : public WorldObject {
 public:
  int direction = 0;              // 0: towards the first end point, 1: towards the second
  int type = 0;                   // 0..5: along x for 0..2, along z for 3..5
  float waittime = 0;             // length of one leg, seconds
  float time = 0;                 // seconds spent in the current leg
  bool sound = false;             // play the sliding sound at the next step
  bool rote = false;              // near in this step
  std::array<eng::Vec3, 5> vv{};  // p, p + x, p - x, p + z, p - z (p: the position at start)
  eng::Ref<eng::AudioSource> AS;  // the sliding sound

  Object_RollerBox() {
    farWait = 1.0f;
    stepAfterFar = true;
  }

  void onCreate() override;
  void onStart() override;

  // Leg length of a type: 4 + 2 type for 0..2, 2 type - 2 for 3..5.
  static float LegSeconds(int type);
  bool AlongX() const { return type <= 2; }

 protected:
  bool NearStep() override;
};
