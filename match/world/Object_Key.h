// Object_Key: a key lying in the maze. Keys are local copies on every client:
// the local player takes its own copy (GameManager.Key is set through the player
// object) and the key then floats over that player for two seconds, spinning
// fast, before it goes. When another client's player touches this client's
// copy near the camera, the copy stays and a marker ("Map/Key_Another") follows
// that player instead. Far from the camera's target the key sleeps.
#pragma once

#include "platform/engine/engine.h"

class Object_Key : public eng::Component {
 public:
  // Within this distance of the audio listener another player's pickup is shown.
  static constexpr float kMarkerDistance = 10;

  bool OnceKey = false;              // a one-use key ("Map/KeyOnce"); set by the template
  bool getKey = false;               // the local player has taken this copy
  float time_ = 2;                   // seconds the taken key stays visible
  eng::Vec3 v{0, 3, 0};              // turn per fixed step while it lies, degrees
  eng::Vec3 v2{0, 12, 0};            // turn per fixed step once taken, degrees
  eng::Ref<eng::GameObject> player;  // the local player who took it

  void onStart() override;
  void onTriggerEnter(eng::Collider& other) override;

  eng::Routine MainLoop();

  // The world objects' distance rule: a key at depth z works only while
  // -20 < GameManager.PlayerZ - z < 20 (both bounds strict).
  static bool Near(float z);

  ENG_METHODS(Object_Key, ENG_METHOD(MainLoop))
};
