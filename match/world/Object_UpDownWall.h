// Object_UpDownWall: the moving wall cast by the wall skill ("Map/UpDownWall", a
// network object owned by the caster). From where it was placed, p, it glides
// toward p + 1.5 up for 6 s, then twice as fast toward p - 0.5 for 3 s, and so
// on, with its sound at its first step and at the start of every later phase.
// Every client moves its own copy; there is no distance rule. The owner removes
// it (its lifetime, the caster's death or warp, the next maze).
#pragma once

#include <array>

#include "platform/engine/engine.h"

class Object_UpDownWall : public eng::Component {
 public:
  static constexpr float kRise = 1.5f;  // top end above the placed height
  static constexpr float kSink = 0.5f;  // bottom end below it

  int direction = 0;              // 0: rising, 1: sinking
  float time = 0;                 // seconds in the current phase
  float waittime = 6;             // the rising phase; the sinking phase lasts half of it
  bool sound = true;              // play the wall's sound at the next step
  std::array<eng::Vec3, 3> vv{};  // p, p + rise, p - sink
  eng::Ref<eng::AudioSource> AS;

  void onCreate() override;
  void onStart() override;

  eng::Routine MainLoop();

  ENG_METHODS(Object_UpDownWall, ENG_METHOD(MainLoop))
};
