/*
 * Runs two routines on the box: SpareKeyTimer, started by Setting, and MainLoop, started when the
 * local player arrives with a key. They share clear, which starts the sinking and also holds back
 * the spare key. Destroying the box ends the opening.
 */
#include "match/world/Object_KeyBox.h"

#include "core/GameManager.h"
#include "core/LangManager.h"
#include "core/UI_AlertText.h"
#include "core/ViewManager.h"
#include "match/maze/MazeManager.h"
#include "match/player/Player_Controller.h"
#include "platform/net/net.h"

void Object_KeyBox::Setting(int n) {
  // Index 2 gives 400 s; an index outside the table leaves deletetime as it was.
  if (n >= 0 && n < static_cast<int>(kSpareKeyDelay.size()))
    deletetime = kSpareKeyDelay[static_cast<size_t>(n)];
  startRoutine(SpareKeyTimer());
}

eng::Routine Object_KeyBox::SpareKeyTimer() {
  while (delete_) {
    auto& gm = GameManager::GM.get();
    // Only time with the local player in the race counts.
    if (gm && gm->PlayerTransform) deletetime -= eng::Time::fixedDeltaTime();
    // The clear test keeps a delay that runs out during the opening from dropping a key nobody
    // needs.
    if (deletetime <= 0 && !clear) {
      delete_ = false;
      const eng::Vec3 p = transform().position();
      eng::Transform* holder = gm && gm->MM && gm->MM->mh ? &gm->MM->mh->transform() : nullptr;
      eng::instantiate("Map/Key", {p.x, 0, p.z - 1}, eng::Quat{}, holder);
      break;
    }
    co_await eng::nextFixedStep();
  }
}

void Object_KeyBox::onTriggerEnter(eng::Collider& other) {
  // An opening box takes no second key.
  if (clear || !other.gameObject().compareTag("Player")) return;
  auto* pc = other.gameObject().getComponentInParent<Player_Controller>();
  if (!pc) return;
  net::NetworkView* view = pc->pv ? pc->pv.get() : pc->gameObject().getComponent<net::NetworkView>();
  if (!view || !view->isMine()) return;  // each client opens its own copy
  auto& gm = GameManager::GM.get();
  if (!gm) return;
  if (!gm->Key) {
    if (ViewManager::VM && ViewManager::VM->AlertText2 && LangManager::LM)
      ViewManager::VM->AlertText2->addText(LangManager::LM->getLang("NeedKey"), 2);
    return;
  }
  if (auto* sound = getComponent<eng::AudioSource>()) sound->play();
  // This must be set before MainLoop starts, because its loop runs only while clear holds; it also
  // stops a second contact from spending another key.
  clear = true;
  startRoutine(MainLoop());
  pc->useKey();
}

eng::Routine Object_KeyBox::MainLoop() {
  while (clear) {
    const float dt = eng::Time::fixedDeltaTime();
    time_ -= dt;
    transform().translate({0, -2 * dt, 0});
    // The child is carried down with the box at 2 units per second and lifted by 1, so after one
    // second it stands 1 unit higher relative to the box.
    if (transform().childCount() > 0)
      transform().child(0)->translate(transform().up() * dt, eng::Space::World);
    if (time_ <= 0) {
      eng::destroy(&gameObject());
      co_return;
    }
    co_await eng::nextFixedStep();
  }
}
