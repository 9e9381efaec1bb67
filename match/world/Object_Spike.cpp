/*
 * Moves each spike through a cycle held in two flags: neither set is sinking, both is the bottom
 * rest, down alone is the thrust, wait alone is the top rest. A contact hurts the local player or,
 * while check is false, removes an overlapping holder. For a cast spike the hit goes out on the
 * holder's view as HittingPlayer3, which Object_Spike_RPC turns into the reward.
 */
#include "match/world/Object_Spike.h"

#include "match/player/Player_Controller.h"

// ---------------- Object_Spike ----------------

void Object_Spike::onCreate() {
  if (!BC) BC = getComponent<eng::BoxCollider>();
  if (!AS) AS = getComponent<eng::AudioSource>();
}

void Object_Spike::onStart() {
  if (eng::Transform* parent = transform().parent())
    pv = parent->gameObject().getComponent<net::NetworkView>();
  oPosY = transform().position().y;
  startRoutine("MainLoop");
  // The cycle first reads this after sinking a full unit, so drawing it after the routine's start
  // is early enough.
  waittime2 = eng::F(kMinPause, kMaxPause);
  invoke("EnableOverlapCheck", kOverlapWindow);
}

bool Object_Spike::NearStep() {
  rote = true;
  const float dt = eng::Time::fixedDeltaTime();
  eng::Transform& t = transform();
  eng::Vec3 p = t.position();
  if (!down && !wait) {  // sinking
    p.y -= kSinkSpeed * dt;
    if (p.y < oPosY - kDepth) {
      p.y = oPosY - kDepth;
      down = true;
      wait = true;
      waittime = waittime2;
    }
    t.setPosition(p);
  } else if (down && wait) {  // resting at the bottom
    waittime -= dt;
    if (waittime <= 0) {
      if (AS) AS->play();
      wait = false;
    }
  } else if (down) {  // thrusting up; the top is not clamped
    // With a rest height of 0 and steps of 0.02 s, the spike climbs 0.06 a step from -1 and stops
    // at 0.08, the first value past 0.05.
    p.y += kThrustSpeed * dt;
    t.setPosition(p);
    if (p.y >= oPosY + kTopMargin) {
      down = false;
      wait = true;
      waittime = waittime2 * 0.5f;
      if (BC) BC->setEnabled(true);
    }
  } else {  // resting at the top
    waittime -= dt;
    if (waittime <= 0) wait = false;
  }
  return true;
}

void Object_Spike::onTriggerEnter(eng::Collider& other) {
  if (Player_Controller* pc = LocalPlayerOf(other)) {
    Damage(*pc, pc->pricklefriend, pv.get(), "HittingPlayer3");
    return;
  }
  // A spike already being destroyed does not count, so removing one holder does not take its
  // neighbour along.
  if (!check && other.gameObject().compareTag("Object_Spike") && !other.gameObject().destroyRequested()) {
    check = true;
    RemoveHolder();
  }
}

void Object_Spike::RemoveHolder() {
  eng::Transform* parent = transform().parent();
  if (!parent) return;
  eng::GameObject& holder = parent->gameObject();
  if (holder.destroyRequested()) return;  // another spike of the group got there first
  auto* view = holder.getComponent<net::NetworkView>();
  // A holder without a view, or one owned by another client, is removed locally.
  if (view && view->isMine())
    net::destroy(&holder);  // from every client and from the room's cache
  else
    eng::destroy(&holder);  // this client's copy only
}

void Object_Spike::EnableOverlapCheck() {
  check = true;
}

// ---------------- Object_Spike_RPC ----------------

void Object_Spike_RPC::HittingPlayer3(const std::string& victim) {
  if (!pv) pv = getComponent<net::NetworkView>();
  WorldObject::HitReward(pv.get(), victim, "HittingPlayer3", false);
}

// ---------------- Object_Rotate_Spike ----------------

void Object_Rotate_Spike::onTriggerEnter(eng::Collider& other) {
  if (Player_Controller* pc = WorldObject::LocalPlayerOf(other))
    WorldObject::Damage(*pc, pc->pricklefriend, nullptr, nullptr);
}
