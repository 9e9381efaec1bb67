// The boot scene's logo: shown for one second (a Korean picture on a Korean
// device), any open connection is closed, then the main scene loads. Loading
// the boot scene again is how the program restarts itself.
#pragma once

#include <string>

#include "platform/engine/engine.h"

class Logo : public eng::Component {
 public:
  std::string logo1;  // sprite for a Korean device
  std::string logo2;  // sprite for any other
  void onStart() override;
  void LoadMainScene();
  ENG_METHODS(Logo, ENG_METHOD(LoadMainScene))
};
