// What the walking hazards (fires, snakes, electric sparks) turn at: a wall
// block or a maze object, told by a tag beginning with "Block" or "Object".
#pragma once

#include "platform/engine/engine.h"

inline bool IsObstacle(const eng::GameObject& o) {
  return o.tagStartsWith("Block") || o.tagStartsWith("Object");
}
