#include "lobby/LoginManager.h"

eng::WorldStatic<eng::Ref<LoginManager>> LoginManager::kept_;

void LoginManager::onStart() {
  if (kept_ && kept_.get().get() != this) {
    // The scene was loaded again (a restart): the first one still runs.
    eng::destroy(&gameObject());
    return;
  }
  kept_ = this;
  if (!transform().parent()) world().dontDestroyOnLoad(&gameObject());
  startRoutine("MainLoop");
}

eng::Routine LoginManager::MainLoop() {
  while (notlogin) co_await eng::nextFixedStep();
}
