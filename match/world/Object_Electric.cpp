/*
 * Moves the spark along its own forward axis and reacts to trigger contacts: a player may be hurt,
 * an obstacle turns it. NearStep and onTriggerEnter share hittime, which the first fills and the
 * second empties.
 */
#include "match/world/Object_Electric.h"

#include "match/player/Player_Controller.h"
#include "match/world/Obstacle.h"

void Object_Electric::onStart() {
  startRoutine("MainLoop");
}

bool Object_Electric::NearStep() {
  rote = true;
  const float dt = eng::Time::fixedDeltaTime();
  eng::Transform& t = transform();
  t.translate(t.forward() * (kSpeed * (two ? kFastFactor : 1.0f) * dt), eng::Space::World);
  // Starts at 0 and grows only here, so a new spark also needs a second of near steps before it
  // can hurt.
  if (hittime < kHitCooldown) hittime += dt;
  return true;
}

void Object_Electric::onTriggerEnter(eng::Collider& other) {
  const eng::GameObject& o = other.gameObject();
  if (o.compareTag("Player")) {
    // A player while the spark recovers, or another client's player: nothing.
    if (hittime < kHitCooldown) return;
    Player_Controller* pc = LocalPlayerOf(other);
    if (!pc) return;
    hittime = 0;
    Damage(*pc, pc->snakefriend, nullptr, nullptr);
    return;
  }
  if (!IsObstacle(o)) return;
  if (two) {
    direction -= 90;
    if (direction <= 0) direction = 360;
  } else {
    // Headings go 90, 180, 270, and 360 is stored as 0.
    direction += 90;
    if (direction >= 360) direction = 0;
  }
  transform().setEulerAngles({0, static_cast<float>(direction), 0});
  // The picture keeps its own look whichever way the spark runs.
  if (icon) icon->transform().setEulerAngles(two ? v2 : v);
}
