// A trap thrown by a player: it roots the player who steps into it and reports the catch to the thrower on
// pv. Every client makes its own local copy when it receives the throw call.
//
// Its behaviour comes with the world objects' own code.
#pragma once

#include "platform/engine/engine.h"
#include "platform/net/net.h"

class Object_Trap : public eng::Component {
 public:
  eng::Ref<net::NetworkView> pv;  // the thrower's network view, set by the throw call
};
