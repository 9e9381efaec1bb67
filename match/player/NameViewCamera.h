// Keeps a label over a player at one world rotation, whatever the player's
// heading, so that names and badges read the same from the camera.
#pragma once

#include "platform/engine/engine.h"

class NameViewCamera : public eng::Component {
 public:
  eng::Quat r = eng::Quat::euler(-50, 180, 0);

  void onUpdate() override { transform().setRotation(r); }
};
