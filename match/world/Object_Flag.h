// A rank flag planted at the goal: its data names the finisher, the rank (0 for
// the first finisher) and the finisher's owner id, which the rank board reads.
//
// Its behaviour (set-up, keeping it under the rank holder, the reminders) comes
// with the goal's own code.
#pragma once

#include <string>

#include "platform/engine/engine.h"
#include "platform/net/net.h"

class Object_Flag : public eng::Component {
 public:
  eng::Ref<net::NetworkView> pv;
  std::string name;  // reminder text: the finisher's name and the "endwait" text
  eng::Ref<eng::TextMesh> TM;
  int count = 0;
  int rank = 0;
  int id = 0;
  bool r = false;
};
