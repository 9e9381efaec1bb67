// Small components that scenes and templates carry: a restart hook, a
// self-removal that animation events call, and an empty marker.
#pragma once

#include "platform/engine/engine.h"

// Each frame: drops the connection and loads the main scene.
class RRR : public eng::Component {
 public:
  void onUpdate() override;
};

// Removes its own object when Destro is called (the end of an effect's animation).
class Pickga : public eng::Component {
 public:
  void Destro();
  ENG_METHODS(Pickga, ENG_METHOD(Destro))
};

// A marker without behaviour.
class Comb : public eng::Component {};
