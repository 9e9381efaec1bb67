// Animation-state hooks that clear an animator flag when the state they are
// attached to is left, so that the state plays once per setting of the flag:
// "Select" on a roster card's model, "Hit" on a player.
#pragma once

#include <string>

#include "platform/engine/engine.h"

class Ani_select : public eng::StateBehaviour {
 public:
  void onStateExit(eng::Animator& animator, const std::string&) override {
    animator.setBool("Select", false);
  }
};

class AnimateHasExit : public eng::StateBehaviour {
 public:
  void onStateExit(eng::Animator& animator, const std::string&) override { animator.setBool("Hit", false); }
};
