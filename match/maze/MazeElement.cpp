#include "match/maze/MazeElement.h"

#include "core/GameManager.h"
#include "match/maze/MazeManager.h"
#include "platform/net/net.h"

void MazeElement::onStart() {
  // The spawn data is bound to the view by the time the element starts.
  pv = getComponent<net::NetworkView>();
  auto& gm = GameManager::GM.get();
  if (gm) MM = gm->MM;
  if (!pv || !pv->isRoomObject()) {
    eng::logWarning("maze: a maze element not owned by the room is ignored");
    return;
  }
  TryLoadMapCode();
}

void MazeElement::TryLoadMapCode() {
  const std::string* code = pv ? eng::item<std::string>(pv->instantiationData(), 0) : nullptr;
  const bool complete = code && !code->empty() && code->back() == '#';
  if (complete && !MM) {
    eng::logError("maze: a maze element arrived without a maze manager");
    return;
  }
  if (complete && !MM->CheckMapCode(*code)) return;  // refused (logged); the standing maze stays
  auto& gm = GameManager::GM.get();
  if (gm) {
    gm->addsavegold = 0;
    gm->gate = -1;
  }
  if (!complete) {
    invoke("TryLoadMapCode", 1.0f);
    return;
  }
  if (gm) gm->GameStartCall();
  MM->Recive(*code);
  AttachToGameManager();
}

void MazeElement::AttachToGameManager() {
  if (transform().parent()) return;
  if (eng::GameObject* owner = eng::World::current().findIncludingInactive("GameManager"))
    transform().setParent(&owner->transform());
}
