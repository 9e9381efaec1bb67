/*
 * Crawls the snake in fixed steps and turns its contacts into damage. The two sides meet in
 * hittime, which MainLoop counts up and onTriggerEnter tests and resets. Damage gets the caster's
 * view and the name of the call that ends in HitReward.
 */
#include "match/world/Object_PlayerSnake.h"

#include "match/player/Player_Controller.h"
#include "match/world/Obstacle.h"

void Object_PlayerSnake::onStart() {
  pv = getComponent<net::NetworkView>();
  startRoutine("MainLoop");
  const bool mine = pv && pv->isMine();
  if (Alli) Alli->setActive(mine);
  if (Enemy) Enemy->setActive(!mine);
  icon = mine ? Alli : Enemy;
}

eng::Routine Object_PlayerSnake::MainLoop() {
  while (true) {
    const float dt = eng::Time::fixedDeltaTime();
    eng::Transform& t = transform();
    t.translate(t.forward() * (kSpeed * dt), eng::Space::World);
    // Counting from -1 to the cooldown of 1 gives the 2 s of grace at the start.
    if (hittime < kHitCooldown) hittime += dt;
    eng::RaycastHit hit;
    if (world().physics().raycast(t.position(), t.forward(), kLookAhead, &hit, &gameObject()) &&
        hit.collider && IsObstacle(hit.collider->gameObject())) {
      // Headings are world angles: 0, 90, 180, 270, and then 360 folds back to 0.
      direction += 90;
      if (direction >= 360 || direction <= 0) direction = 0;
      t.setEulerAngles({0, static_cast<float>(direction), 0});
      // The marker keeps its look while the snake turns under it.
      if (icon) icon->transform().setEulerAngles(v);
    }
    co_await eng::nextFixedStep();
  }
}

void Object_PlayerSnake::onTriggerEnter(eng::Collider& other) {
  if (hittime < kHitCooldown) return;
  // The caster's own client ignores its snake altogether.
  if (pv && pv->isMine()) return;
  Player_Controller* pc = LocalPlayerOf(other);
  if (!pc) return;
  hittime = 0;
  Damage(*pc, pc->snakefriend, pv.get(), "HittingPlayer");
}

void Object_PlayerSnake::HittingPlayer(const std::string& victim) {
  HitReward(pv.get(), victim, "HittingPlayer", false);
}
