/*
 * Runs a key from lying in the maze to floating over its taker. MainLoop does the moving and
 * timing in fixed steps, and getKey picks its branch: turning in place, or following player until
 * time_ runs out. The trigger handler sets player and getKey together, then tells the player
 * object which kind of key it got.
 */
#include "match/world/Object_Key.h"

#include "core/GameManager.h"
#include "match/player/Follow_Camera.h"
#include "match/player/Player_Controller.h"
#include "match/world/Object_AnotherKey.h"
#include "platform/net/net.h"

// Without a GameManager the player's depth counts as -1. With PlayerZ 30, a key at z 10 gives d =
// 20 and sleeps, while one at z 11 gives 19 and works.
bool Object_Key::Near(float z) {
  auto& gm = GameManager::GM.get();
  const float playerZ = gm ? gm->PlayerZ : -1.0f;
  const float d = playerZ - z;
  return -20 < d && d < 20;
}

void Object_Key::onStart() {
  startRoutine(MainLoop());
}

void Object_Key::onTriggerEnter(eng::Collider& other) {
  // A taken key keeps moving with the player, so getKey must block further contacts or one key
  // would be granted repeatedly.
  if (getKey || !other.gameObject().compareTag("Player")) return;
  auto* pc = other.gameObject().getComponentInParent<Player_Controller>();
  if (!pc) return;
  net::NetworkView* view = pc->pv ? pc->pv.get() : pc->gameObject().getComponent<net::NetworkView>();
  const bool mine = view && view->isMine();

  if (!mine) {
    // Another client's player: its own client takes its own copy; here the
    // pickup is only shown, near the camera.
    auto& gm = GameManager::GM.get();
    if (!gm || !gm->FC || !gm->FC->aListener) return;
    const eng::Vec3 at = transform().position();
    if (eng::distance(gm->FC->aListener->transform().position(), at) >= kMarkerDistance) return;
    if (eng::GameObject* marker = eng::instantiate("Map/Key_Another", at, eng::Quat{}))
      if (auto* mark = marker->getComponent<Object_AnotherKey>()) mark->setting(pc->transform());
    return;
  }

  if (!pc->Alive) return;  // a dead player takes nothing
  if (auto* sound = getComponent<eng::AudioSource>()) sound->play();
  player = &pc->gameObject();
  getKey = true;
  if (OnceKey)
    pc->KeyOnce();
  else
    pc->Key();
}

eng::Routine Object_Key::MainLoop() {
  while (true) {
    // A far key tests its distance about once a second, then rejoins the fixed steps before it
    // moves again. Its time_ does not run meanwhile.
    if (!Near(transform().position().z)) {
      co_await eng::waitSeconds(1);
      co_await eng::nextFixedStep();
      continue;
    }
    const float dt = eng::Time::fixedDeltaTime();
    if (getKey) {
      if (player) {
        const eng::Vec3 p = player->transform().position();
        transform().setPosition({p.x, p.y + 1.5f, p.z});
      }
      transform().rotate(v2);
      time_ -= dt;
      if (time_ <= 0) {
        eng::destroy(&gameObject());
        co_return;
      }
    } else {
      transform().rotate(v);
      eng::Vec3 p = transform().position();
      // A height of exactly 0.5 is kept and other heights become 0.25, so a key created at y 0 is
      // lifted off the floor.
      if (p.y != 0.5f) {
        p.y = 0.25f;
        transform().setPosition(p);
      }
    }
    co_await eng::nextFixedStep();
  }
}
