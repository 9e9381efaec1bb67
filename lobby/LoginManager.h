// A login component whose object survives scene loads and idles: its routine
// waits, one fixed step at a time, while notlogin is set (nothing clears it).
// Only one survives: a copy made by a later load of its scene removes itself.
#pragma once

#include "platform/engine/engine.h"

class PrefsManager;

class LoginManager : public eng::Component {
 public:
  bool notlogin = true;
  eng::Ref<PrefsManager> PM;

  void onStart() override;
  eng::Routine MainLoop();

  ENG_METHODS(LoginManager, ENG_METHOD(MainLoop))

 private:
  static eng::WorldStatic<eng::Ref<LoginManager>> kept_;
};
