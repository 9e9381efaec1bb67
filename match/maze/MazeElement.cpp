/*
 * Takes a maze's code from the spawn data of a room-owned network object and hands it to the maze
 * manager. onStart registers the element as the newest in state shared by this client's elements,
 * then calls TryLoadMapCode, which schedules itself again while the text is incomplete or the last
 * build is too recent.
 */
#include "match/maze/MazeElement.h"

#include "core/GameManager.h"
#include "match/maze/MazeManager.h"
#include "platform/net/net.h"

namespace {
// This client's newest maze element and the frame time of its last build.
struct Builds {
  eng::Ref<MazeElement> newest;
  // So far in the past that the first build never has to wait.
  double last = -1e18;
};
eng::WorldStatic<Builds> g_builds;
}  // namespace

void MazeElement::onStart() {
  // The spawn data is bound to the view by the time the element starts.
  pv = getComponent<net::NetworkView>();
  auto& gm = GameManager::GM.get();
  if (gm) MM = gm->MM;
  if (!pv || !pv->isRoomObject()) {
    eng::logDropped("maze: element not the room's", "maze: a maze element not owned by the room is ignored");
    return;
  }
  g_builds->newest = this;
  TryLoadMapCode();
}

void MazeElement::TryLoadMapCode() {
  const std::string* code = pv ? eng::item<std::string>(pv->instantiationData(), 0) : nullptr;
  const bool complete = code && !code->empty() && code->back() == '#';
  if (complete && !MM) {
    eng::logError("maze: a maze element arrived without a maze manager");
    return;
  }
  if (complete) {
    Builds& b = g_builds.get();
    // Tested on each retry, so an element waiting out the gap gives up once a newer one has
    // started.
    if (b.newest != this) {
      eng::logDropped("maze: element given way", "maze: a newer maze element came before this one was built");
      return;
    }
    const double wait = kMinBuildGap - (eng::World::current().frameTime() - b.last);
    if (wait > 0) {
      invoke("TryLoadMapCode", static_cast<float>(wait));
      return;
    }
  }
  // Checked before anything changes: a refused code neither restarts the build gap nor resets the
  // gold and gate below.
  if (complete && !MM->CheckMapCode(*code)) return;  // refused (logged); the standing maze stays
  if (complete) g_builds->last = eng::World::current().frameTime();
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
