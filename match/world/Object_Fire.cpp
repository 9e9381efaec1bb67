#include "match/world/Object_Fire.h"

#include "match/player/Player_Controller.h"
#include "match/world/Obstacle.h"

void Object_Fire::onCreate() {
  if (!AS) AS = getComponent<eng::AudioSource>();
  if (!SC) SC = getComponent<eng::CapsuleCollider>();
}

void Object_Fire::onStart() {
  pv = getComponent<net::NetworkView>();
  startRoutine("MainLoop");
}

void Object_Fire::Flare() {
  for (const auto& ps : {PS, PS1, PS2})
    if (ps) ps->play();
  if (AS) AS->play();
  if (SC) SC->setEnabled(true);
}

bool Object_Fire::NearStep() {
  eng::Transform& t = transform();
  if (b >= kJumpTick) {
    eng::RaycastHit hit;
    const bool blocked =
        world().physics().raycast(t.position(), t.forward(), kLookAhead, &hit, &gameObject()) &&
        hit.collider && IsObstacle(hit.collider->gameObject());
    if (blocked) {
      // Stays in its cell: a quarter to the right before it ever jumped, else right round.
      const float turn = find ? 180.0f : 90.0f;
      t.setEulerAngles({0, t.eulerAngles().y + turn, 0});
    } else {
      find = true;
      t.translate(t.forward(), eng::Space::World);
    }
    Flare();
    b = 0;
  } else if (b >= kBurnTicks) {
    if (SC) SC->setEnabled(false);
  }
  hiter = false;
  ++b;
  return true;
}

void Object_Fire::onTriggerEnter(eng::Collider& other) {
  // A fire that has never jumped does not hurt, even with its trigger on.
  if (hiter || !find || b < 1) return;
  Player_Controller* pc = LocalPlayerOf(other);
  if (!pc) return;
  if (Damage(*pc, pc->firefriend, pv.get(), "HittingPlayer2")) hiter = true;
}

void Object_Fire::HittingPlayer2(const std::string& victim) {
  // The fire's owner hit by his own fire still sees the alert, without a coin.
  HitReward(pv.get(), victim, "HittingPlayer2", true);
}
