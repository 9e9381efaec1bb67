/*
 * Moves the camera and the audio listener with the target on each update; without a target, an
 * update only picks one.
 */
#include "match/player/Follow_Camera.h"

void Follow_Camera::onUpdate() {
  if (!Target) {
    ViewChange();
    return;
  }
  FollowListener();
  const eng::Vec3 t = Target->transform().position();
  // With vogan 4.5 and vogan2 0, the camera stands 2.025 behind the target.
  const float h = vogan + vogan2;
  // The height is absolute: it does not follow the target's own height.
  transform().setPosition({t.x, h, t.z - kBehind * h});
}

void Follow_Camera::ViewChange() {
  if (!PM) return;
  const int n = PM->transform().childCount();
  if (n <= 0) return;
  Target = &PM->transform().child(eng::R(0, n))->gameObject();
  vogan = kSpectateHeight;
}

void Follow_Camera::FollowListener() {
  if (aListener && Target) aListener->transform().setPosition(Target->transform().position());
}
