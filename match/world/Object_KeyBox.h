// Object_KeyBox: the box that closes a stage's exit cell. The maze builder calls
// Setting with the stage index right after making it; from then on the box drops
// one spare key in front of itself once the local player has been present for
// the stage's delay. The local player opens this client's copy by walking into
// it holding a key: the key is spent and the box sinks away in one second while
// its first child rises out of it; without a key only "NeedKey" comes up. Boxes
// are never synchronised: every client opens its own copy.
#pragma once

#include <array>

#include "platform/engine/engine.h"

class Object_KeyBox : public eng::Component {
 public:
  bool clear = false;       // opened on this client
  float time_ = 1;          // seconds the opening takes
  float deletetime = 1000;  // seconds of the local player's presence until the spare key drops
  bool delete_ = true;      // the spare-key timer runs

  // Spare-key delay of stage index 0..7 (any other index keeps 1000 s).
  static constexpr std::array<float, 8> kSpareKeyDelay{100, 200, 400, 700, 1000, 1400, 2000, 2500};

  // Sets the delay of stage index n and starts SpareKeyTimer.
  void Setting(int n);
  // Every fixed step while the timer runs: counts the local player's presence and
  // drops "Map/Key" at (box x, 0, box z - 1) under the maze holder, once.
  eng::Routine SpareKeyTimer();

  void onTriggerEnter(eng::Collider& other) override;
  // The opening: sinks the box along its up axis, lifts the first child, then
  // destroys the box, which frees the exit cell.
  eng::Routine MainLoop();

  ENG_METHODS(Object_KeyBox, ENG_METHOD(Setting), ENG_METHOD(SpareKeyTimer), ENG_METHOD(MainLoop))
};
