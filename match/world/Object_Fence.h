// Object_Fence: the start fence across the first stage's entrance. The master
// makes it as a room object with each new maze, so every client in the room
// (and every one that joins while it stands) has a copy. While it stands it is
// GameManager.Wait: the race waits, the local player's play time is held at 0
// and "Ready" comes up every other second. Only the master's own count decides
// the start: on its eighth tick it announces "AlertStart" to everybody and
// removes the fence from the room.
#pragma once

#include "platform/engine/engine.h"
#include "platform/net/net.h"

class Object_Fence : public eng::Component {
 public:
  // Ticks on which the master announces the start (about 9 s after it starts).
  static constexpr int kStartTick = 8;

  int i = 0;                      // ticks this copy has made
  eng::Ref<net::NetworkView> pv;  // the fence's own view, set by the template

  void onStart() override;

  // One tick a second on every copy.
  void CountdownTick();
  // Remote call from the master: the race starts.
  void AlertStart();

  ENG_METHODS(Object_Fence, ENG_METHOD(CountdownTick), ENG_METHOD(AlertStart))
};
