/*
 * Gives the orb its value, then waits for a taker. onStart or an outside caller goes through
 * setting, which also starts the culling; the first touch by the local player sets get and starts
 * MainLoop, which calls Pay each step once the delay is over.
 */
#include "match/world/Object_Exp.h"

#include <string>

#include "core/GameManager.h"
#include "match/maze/MazeManager.h"
#include "match/player/Player_Controller.h"

int Object_Exp::StageAt(float z) {
  auto& gm = GameManager::GM.get();
  if (!gm || !gm->MM) return 1;
  const auto& gates = gm->MM->GatePoint;
  // Searches from the last gate down, so the gates must be ordered by rising z: past index 2 but
  // not index 3 gives stage 4.
  for (int k = static_cast<int>(gates.size()) - 1; k >= 0; --k)
    if (z > gates[static_cast<size_t>(k)].z) return k + 2;
  return 1;
}

void Object_Exp::onStart() {
  if (!AS) AS = getComponent<eng::AudioSource>();
  if (!auto_) return;  // the stage box gives the value
  // The table has eight rows, so at most seven gates fit: beyond the seventh, k is 6, the stage 8
  // and the index 7.
  const Range r = kStageValue[static_cast<size_t>(StageAt(transform().position().z) - 1)];
  setting(eng::R(r.low, r.high));
}

void Object_Exp::setting(int ex) {
  exp = ex;
  if (tm) tm->text = "Exp " + std::to_string(ex);
  invokeRepeating("CullByDistance", 1, 1);
}

void Object_Exp::CullByDistance() {
  const bool near = IsNear();
  if (TP && TP->enabled() != near) TP->setEnabled(near);
  if (TR && TR->enabled() != near) TR->setEnabled(near);
}

void Object_Exp::onTriggerEnter(eng::Collider& other) {
  if (get) return;
  Player_Controller* pc = PlayerOf(other);
  if (!pc) return;
  if (!IsLocal(*pc)) {
    // Another client's player took it: that client pays; this copy just goes.
    eng::destroy(&gameObject());
    return;
  }
  if (AS) {
    AS->clip = AC1;
    AS->play();
  }
  // The fraction is cut off: 5 becomes 7.
  if (auto_ && pc->exp50) exp = static_cast<int>(static_cast<float>(exp) * 1.5f);
  player = &pc->gameObject();
  get = true;
  startRoutine("MainLoop");
}

void Object_Exp::Pay() {
  auto& gm = GameManager::GM.get();
  // The last odd point is paid alone, so 9 runs 7, 5, 3, 1, 0, with the sound at 7 and at 0.
  const int n = exp > 1 ? 2 : 1;
  exp -= n;
  if (gm) gm->addExp(n);
  if (exp % 7 == 0 && AS) {
    if (AS->clip != AC2) AS->clip = AC2;
    AS->play();
  }
}

eng::Routine Object_Exp::MainLoop() {
  while (true) {
    // A taker that is gone leaves the orb to pay the rest where it is.
    if (player) {
      const eng::Vec3 p = player->transform().position();
      transform().setPosition({p.x, p.y + kRideHeight, p.z - kRideBehind});
    }
    if (tm) tm->text = std::to_string(exp);
    if (time > 0)
      time -= eng::Time::fixedDeltaTime();
    else
      Pay();
    if (exp <= 0) {
      eng::destroy(&gameObject());
      co_return;
    }
    co_await eng::nextFixedStep();
  }
}
