// Object_Skill_Destroy: the lifetime of a cast object. On the owner's client it
// counts fixed-step time and, once past Destroytime, removes the object over the
// network (from every client and from the room's cache). Every other copy drops
// this component at its first step: the owner alone decides.
#pragma once

#include "platform/engine/engine.h"
#include "platform/net/net.h"

class Object_Skill_Destroy : public eng::Component {
 public:
  eng::Ref<net::NetworkView> pv;  // the object's own view, taken at the first step
  float Destroytime = 60;         // lifetime in seconds (a template may set another)
  float time = 0;                 // seconds counted on the owner's client

  void onStart() override;

  eng::Routine MainLoop();

  ENG_METHODS(Object_Skill_Destroy, ENG_METHOD(MainLoop))
};
