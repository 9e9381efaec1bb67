/*
 * Moves the wall in one endless routine that alternates two timed phases and eases toward the
 * current end point.
 */
#include "match/world/Object_UpDownWall.h"

void Object_UpDownWall::onCreate() {
  if (!AS) AS = getComponent<eng::AudioSource>();
}

void Object_UpDownWall::onStart() {
  startRoutine("MainLoop");
}

eng::Routine Object_UpDownWall::MainLoop() {
  const eng::Vec3 p = transform().position();
  vv = {p, p + eng::Vec3{0, kRise, 0}, p - eng::Vec3{0, kSink, 0}};
  while (true) {
    const float dt = eng::Time::fixedDeltaTime();
    time += dt;
    // The end point of a step follows the direction it began with.
    const bool sinking = direction == 1;
    const float length = sinking ? waittime * 0.5f : waittime;
    if (time >= length) {
      direction = sinking ? 0 : 1;
      time = 0;
      sound = true;
    } else if (sound) {
      sound = false;
      if (AS) AS->play();
    }
    eng::Transform& t = transform();
    // Each step covers a share of the remaining way, so the wall slows near its end point: with dt
    // = 0.02, 2 % rising and 4 % sinking.
    t.setPosition(eng::lerp(t.position(), sinking ? vv[2] : vv[1], eng::clamp01(sinking ? 2 * dt : dt)));
    co_await eng::nextFixedStep();
  }
}
