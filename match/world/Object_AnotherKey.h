// Object_AnotherKey: the key marker. When another client's player touches a key
// near this client's camera, the key stays here (keys are per client) and this
// marker floats over that player for one second instead, spinning, so the
// pickup can be seen. It is a local object; no other client sees it.
#pragma once

#include "platform/engine/engine.h"

class Object_AnotherKey : public eng::Component {
 public:
  float time = 1;                    // seconds left
  eng::Ref<eng::GameObject> player;  // the player object followed
  eng::Vec3 v2{0, 12, 0};            // turn per fixed step, degrees

  // Follows the given player object from now on (called right after creation).
  void setting(eng::Transform& followed);
  eng::Routine MainLoop();

  ENG_METHODS(Object_AnotherKey, ENG_METHOD(MainLoop))
};
