/*
 * Holds the rules the world objects share: when they work, whom they touch and what a hit pays.
 * DistanceLoop wraps a subclass's NearStep, and the contact helpers narrow a collider down to a
 * player, then to the local one. A hit travels between clients: Damage sends the reward call from
 * the victim's side, and HitReward receives it, has RewardCallPays judge it and ends in PayHit and
 * PayRewardCoin. The game manager is looked up anew in each helper, as it may be absent.
 */
#include "match/world/WorldObject.h"

#include "core/GameManager.h"
#include "core/LangManager.h"
#include "core/UI_AlertText.h"
#include "core/ViewManager.h"
#include "match/player/PeerRules.h"
#include "match/player/Player_Animation.h"
#include "match/player/Player_Controller.h"
#include "match/world/Object_Gold.h"
#include "platform/ui/ui.h"

namespace {

GameManager* gm() {
  return GameManager::GM.get().get();
}

bool InRoom(int actor) {
  for (const net::Player& p : net::players())
    if (p.actor == actor) return true;
  return false;
}

}  // namespace

// ---------------- distance rule ----------------

bool WorldObject::IsNear(float z) {
  GameManager* g = gm();
  // Without a game manager the target's depth counts as -1, so objects strictly between z = -21
  // and z = 19 are near.
  const float d = (g ? g->PlayerZ : -1.0f) - z;
  return -kNearRange < d && d < kNearRange;
}

eng::Routine WorldObject::DistanceLoop() {
  while (true) {
    if (!IsNear()) {
      // An object that comes into range may start up to farWait late. After the sleep the distance
      // is tested again before NearStep, since the target may still be far.
      co_await eng::waitSeconds(farWait);
      if (stepAfterFar) co_await eng::nextFixedStep();
      continue;
    }
    if (!NearStep()) co_return;
    if (nearTick > 0)
      co_await eng::waitSeconds(nearTick);
    else
      co_await eng::nextFixedStep();
  }
}

// ---------------- contact rule ----------------

Player_Controller* WorldObject::PlayerOf(const eng::Collider& other) {
  const eng::GameObject& o = other.gameObject();
  if (!o.compareTag("Player") || o.destroyRequested()) return nullptr;
  return o.getComponentInParent<Player_Controller>();
}

bool WorldObject::IsLocal(const Player_Controller& pc) {
  return pc.pv && pc.pv->isMine();
}

Player_Controller* WorldObject::LocalPlayerOf(const eng::Collider& other) {
  Player_Controller* pc = PlayerOf(other);
  return pc && IsLocal(*pc) ? pc : nullptr;
}

// ---------------- damage ----------------

bool WorldObject::Damage(Player_Controller& pc, bool protectedBy, net::NetworkView* rewardView,
                         const char* rewardCall) {
  if (protectedBy) return false;
  pc.Hit(1);
  // A shield or invincibility still pays the hazard's owner; a hit that killed does not.
  if (rewardView && rewardCall && pc.Alive) rewardView->rpc(rewardCall, net::Target::All, pc.PlayerName);
  return true;
}

// ---------------- rewards ----------------

Player_Controller* WorldObject::ActorPlayerNamed(int actor, const std::string& name) {
  // An actor can own more than one player object, so the name picks among them.
  for (Player_Controller* pc : Player_Controller::OwnedBy(actor))
    if (pc->PlayerName == name) return pc;
  return nullptr;
}

bool WorldObject::RewardCallPays(const char* call, const std::string& victim,
                                 const net::NetworkView& hazard) {
  GameManager* g = gm();
  // The coin goes to the local player: a call that comes after it left pays nothing.
  if (!g || !g->PlayerTransform) return false;
  // The sender is taken from the message being handled, so this check only has meaning inside a
  // network call's handler.
  const int sender = net::currentMessage().senderActor;
  if (!InRoom(sender)) {
    eng::logDropped(
        eng::cat("world: ", call, " from outside the room"),
        eng::cat("world: dropped \"", call, "\" from actor ", sender, ", who is not in the room"));
    return false;
  }
  // Only the victim's own client reports a hit, with its own player's name.
  if (!ActorPlayerNamed(sender, victim)) {
    eng::logDropped(eng::cat("world: ", call, " naming another victim"),
                    eng::cat("world: dropped \"", call, "\" from actor ", sender,
                             ", whose player is not the victim it names"));
    return false;
  }
  // Asked last, so a call refused by the checks above never reaches the cool-down rule.
  if (!PeerRules::here().HitPays(sender, hazard.viewId())) {
    eng::logDropped(eng::cat("world: ", call, " within the hit cool-down"),
                    eng::cat("world: dropped \"", call, "\" from actor ", sender, " on view ",
                             hazard.viewId(), ": it reports hits faster than the hit cool-down"));
    return false;
  }
  return true;
}

void WorldObject::HitReward(net::NetworkView* view, const std::string& victim, const char* call,
                            bool alertOwnHit) {
  // Comes before the ownership test, because every copy shows the flinch while only the owner's
  // copy goes on to pay.
  Player_Animation::ShowReportedHit(victim);
  if (!view || !view->isMine()) return;
  if (!RewardCallPays(call, victim, *view)) return;
  // gm() needs no null test here: RewardCallPays returns true only when a game manager exists.
  const bool ownHit = victim == gm()->PlayerName;
  if (ownHit && !alertOwnHit) return;
  // A hit on the local player that gets this far passes coin = false and shows the alert alone.
  PayHit(victim, !ownHit);
}

void WorldObject::PayHit(const std::string& victim, bool coin) {
  auto vm = ViewManager::VM.get();
  // Without a language manager the alert shows just the victim's name.
  auto lm = LangManager::LM.get();
  // The victim's name comes from its own client and the label is markup.
  if (vm && vm->AlertText2)
    vm->AlertText2->addTextsp(ui::escapeMarkup(victim) + (lm ? lm->getLang("damage") : std::string()),
                              kRewardAlertSeconds, UI_AlertText::From::Peer);
  // Coins only while the race runs.
  GameManager* g = gm();
  if (coin && g && !g->Wait) PayRewardCoin();
}

void WorldObject::PayRewardCoin() {
  GameManager* g = gm();
  // Tested again because PayHit and this method can be called without RewardCallPays before them.
  if (!g || !g->PlayerTransform) return;
  eng::Transform& local = g->PlayerTransform->transform();
  eng::GameObject* coin = eng::instantiate("Map/Gold2", local.position(), eng::Quat{});
  if (!coin) return;
  if (auto* gold = coin->getComponent<Object_Gold>())
    gold->Set(&local);
  else
    eng::logWarning("world: \"Map/Gold2\" has no Object_Gold");
}
