/*
 * Spins a lying coin and, once get is set, flies it up with its taker while it shrinks, until time
 * runs out and it is parked or destroyed. A flight begins either in onTriggerEnter or in Set,
 * which can launch a parked coin again.
 */
#include "match/world/Object_Gold.h"

#include "core/GameManager.h"
#include "match/player/Player_Controller.h"

void Object_Gold::onCreate() {
  if (!AS) AS = getComponent<eng::AudioSource>();
}

void Object_Gold::onStart() {
  startRoutine("MainLoop");
}

bool Object_Gold::NearStep() {
  eng::Transform& t = transform();
  if (!get) {
    t.rotate(v);
    return true;
  }
  // A taker that is gone leaves the coin to finish its flight where it is.
  if (player) {
    const eng::Vec3 p = player->transform().position();
    t.setPosition({p.x, p.y + u, p.z});
  }
  t.setLocalScale(t.localScale() * kShrink);
  const float dt = eng::Time::fixedDeltaTime();
  u += kRise * dt;
  t.rotate(v2);
  time -= dt;
  if (time > 0) return true;
  auto& gm = GameManager::GM.get();
  // A full pool, or a coin without two set, leads to destruction below.
  if (two && gm && gm->Gold2 && gm->Gold2->transform().childCount() < kMaxPooled) {
    t.setPosition(kParked);
    t.setParent(&gm->Gold2->transform(), true);
    SetTrigger(false);
    return true;  // parked: sleeps far from every camera target until the next Set
  }
  eng::destroy(&gameObject());
  return false;
}

void Object_Gold::SetTrigger(bool on) {
  for (eng::Collider* c : gameObject().getComponents<eng::Collider>()) c->setEnabled(on);
}

void Object_Gold::onTriggerEnter(eng::Collider& other) {
  if (get) return;
  Player_Controller* pc = PlayerOf(other);
  if (!pc) return;
  player = &pc->gameObject();
  get = true;
  if (AS) AS->play();
  // A touch by another client's player also starts the flight here, but pays nothing.
  if (IsLocal(*pc))
    if (auto& gm = GameManager::GM.get()) gm->addGold(pc->DoubleGold ? 2 : 1);
}

void Object_Gold::Set(eng::Transform* p) {
  if (!p) return;
  eng::Transform& t = transform();
  player = &p->gameObject();
  t.setPosition(p->position());
  SetTrigger(true);
  get = true;
  // A finished flight leaves time at or below 0, u raised and the scale shrunk; without these
  // resets the coin would end its flight at once.
  time = kSetFlight;
  u = 1.5f;
  t.setLocalScale({1, 1, 1});
  if (AS) AS->play();
  if (auto& gm = GameManager::GM.get()) gm->addGold(1);
}
