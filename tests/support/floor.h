// A floor for tests that put players where they like: the owner's copy of a
// player falls with gravity, so a test that is about something else gives its
// players a solid slab to stand on. Its top lies at `top` (0: a player put at
// height 0 stays there), under the square of half-width `half` around the
// origin.
#pragma once

#include "platform/engine/engine.h"

namespace testfloor {

// The top of the maze's floor slabs and of the start pad.
inline constexpr float kMazeFloor = -0.45f;

inline eng::GameObject* make(eng::World& w, float top = 0, float half = 500) {
  constexpr float kThickness = 1;
  eng::GameObject* floor = w.createObject("TestFloor");
  floor->transform().setPosition({0, top - kThickness / 2, 0});
  floor->addComponent<eng::BoxCollider>()->size = {2 * half, kThickness, 2 * half};
  return floor;
}

}  // namespace testfloor
