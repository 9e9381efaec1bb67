// The main camera's follower: it follows one player object from above and
// behind at a height set by the character's view and sight skills, and carries
// the audio listener with it. When the followed object is gone (the local player
// was removed, or none was spawned yet) it spectates a random player of the
// room. Reached as GameManager.GM.FC; the tick reads Target's z as the
// player's depth.
#pragma once

#include "platform/engine/engine.h"

class Follow_Camera : public eng::Component {
 public:
  static constexpr float kSpectateHeight = 6.0f;
  static constexpr float kBehind = 0.45f;  // the camera stands back by this share of its height

  eng::Ref<eng::GameObject> Target;     // the followed player object; none at start
  eng::Ref<eng::GameObject> aListener;  // the object holding the audio listener
  eng::Ref<eng::GameObject> PM;         // the holder of all player objects
  float vogan = 4.5f;                   // camera height
  float vogan2 = 0;                     // extra height from sight skills

  // The follow step; the camera keeps its scene rotation.
  void onUpdate() override;
  // Follows a random player object under PM (nothing when there is none).
  void ViewChange();
  void FollowListener();

  ENG_METHODS(Follow_Camera, ENG_METHOD(ViewChange), ENG_METHOD(FollowListener))
};
