/*
 * Holds the race back by registering itself as Wait, counts ticks on every copy, and lets the
 * master's copy end the wait. CountdownTick sends AlertStart through the fence's view, and
 * AlertStart then checks the sender before showing the text.
 */
#include "match/world/Object_Fence.h"

#include "core/GameManager.h"
#include "core/LangManager.h"
#include "core/UI_AlertText.h"
#include "core/ViewManager.h"
#include "match/player/PeerRules.h"
#include "match/player/Player_Controller.h"

void Object_Fence::onStart() {
  invokeRepeating("CountdownTick", 1, 1);
  if (auto& gm = GameManager::GM.get()) gm->Wait = &gameObject();
}

void Object_Fence::CountdownTick() {
  auto& gm = GameManager::GM.get();
  if (!gm) return;
  // Tested before i goes up: the first tick sees 0, so the ninth sees 8. Master is read anew each
  // tick, so a client that becomes master later goes on from its own count.
  if (gm->Master && i >= kStartTick && !gameObject().destroyRequested()) {
    if (pv) {
      // The call travels on the fence's own view, so it must go out before the fence is destroyed.
      pv->rpc("AlertStart", net::Target::All);
      net::destroy(&gameObject());
    } else {
      eng::logError("start fence without a network view: the start cannot be announced");
    }
  }
  if (gm->PlayerTransform) {
    gm->PlayerTransform->Playtime = 0;
    if (i % 2 == 0 && ViewManager::VM && ViewManager::VM->AlertText2 && LangManager::LM)
      ViewManager::VM->AlertText2->addTextDonstart(LangManager::LM->getLang("Ready"), 2);
  }
  i += 1;
}

void Object_Fence::AlertStart() {
  // Only the master announces the start; a call from anyone else is dropped.
  const net::MessageInfo& from = net::currentMessage();
  if (!net::offlineMode() && from.senderActor != net::masterActor()) {
    eng::logDropped("fence: AlertStart not from the master",
                    eng::cat("AlertStart from actor ", from.senderActor, ", who is not the master: dropped"));
    return;
  }
  if (!PeerRules::here().FirstStart()) {
    eng::logDropped("fence: AlertStart again", "AlertStart of a race that has started: dropped");
    return;
  }
  if (ViewManager::VM && ViewManager::VM->AlertText && LangManager::LM)
    ViewManager::VM->AlertText->addText(LangManager::LM->getLang("Start"), 4);
}
