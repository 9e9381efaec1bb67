#include "match/world/Object_KeyBox.h"

#include "core/GameManager.h"
#include "match/maze/MazeManager.h"

void Object_KeyBox::Setting(int n) {
  if (n >= 0 && n < static_cast<int>(kSpareKeyDelay.size()))
    deletetime = kSpareKeyDelay[static_cast<size_t>(n)];
  startRoutine(SpareKeyTimer());
}

eng::Routine Object_KeyBox::SpareKeyTimer() {
  while (delete_) {
    auto& gm = GameManager::GM.get();
    // Only time with the local player in the race counts.
    if (gm && gm->PlayerTransform) deletetime -= eng::Time::fixedDeltaTime();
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
