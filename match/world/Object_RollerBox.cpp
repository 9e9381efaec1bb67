/*
 * Eases the block between fixed end points, with NearStep keeping the leg timer, direction and
 * sound flag.
 */
#include "match/world/Object_RollerBox.h"

void Object_RollerBox::onCreate() {
  if (!AS) AS = getComponent<eng::AudioSource>();
}

float Object_RollerBox::LegSeconds(int type) {
  // Types 0, 1, 2 and 3, 4, 5 both give 4, 6, 8 s.
  return type <= 2 ? 4.0f + 2.0f * type : 2.0f * type - 2.0f;
}

void Object_RollerBox::onStart() {
  const eng::Vec3 p = transform().position();
  vv = {p, p + eng::Vec3{1, 0, 0}, p - eng::Vec3{1, 0, 0}, p + eng::Vec3{0, 0, 1}, p - eng::Vec3{0, 0, 1}};
  if (AlongX()) transform().setEulerAngles({0, -90, 0});
  waittime = LegSeconds(type);
  startRoutine("MainLoop");
}

bool Object_RollerBox::NearStep() {
  rote = true;
  const float dt = eng::Time::fixedDeltaTime();
  time += dt;
  // The end point of this step, by the direction before any change in the step.
  const eng::Vec3 end = direction == 0 ? (AlongX() ? vv[1] : vv[3]) : (AlongX() ? vv[2] : vv[4]);
  if (time >= waittime) {
    direction = direction == 0 ? 1 : 0;
    time = 0;
    sound = true;
  } else if (sound) {
    sound = false;
    if (AS) AS->play();
  }
  eng::Transform& t = transform();
  // Each step closes the fraction dt of the remaining gap, so the block never quite arrives: a 4 s
  // leg leaves about 2 percent.
  t.setPosition(eng::lerp(t.position(), end, eng::clamp01(dt)));
  return true;
}
