// The main camera's follower: it follows one player object from above and
// behind at a height set by the character's view and sight skills, and carries
// the audio listener with it. Reached as GameManager.GM.FC; the tick reads
// Target's z as the player's depth.
//
// Its behaviour comes with the camera's own code.
#pragma once

#include "platform/engine/engine.h"

class Follow_Camera : public eng::Component {
 public:
  eng::Ref<eng::GameObject> Target;     // the followed player object; none at start
  eng::Ref<eng::GameObject> aListener;  // the object holding the audio listener
  eng::Ref<eng::GameObject> PM;         // the holder of all player objects
  float vogan = 4.5f;                   // camera height
  float vogan2 = 0;                     // extra height from sight skills
};
