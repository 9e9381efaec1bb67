// Object_Cloud: the cloud cast by the cloud skill ("Map/Object_Cloud", a network
// object owned by the caster): a white picture that fades in over its first 5 s,
// stays, fades out from 13 s and is gone at 16 s. Only the owner's client
// removes it (over the network, from every client and the room's cache); any
// other copy that reaches 16 s first turns invisible and stops, waiting for that
// removal. It hurts nobody and has no distance rule.
#pragma once

#include "platform/engine/engine.h"

class Object_Cloud : public eng::Component {
 public:
  static constexpr float kFadeInUntil = 5.0f;
  static constexpr float kFadeOutFrom = 13.0f;
  static constexpr float kLifetime = 16.0f;

  eng::Ref<eng::SpriteRenderer> SR;  // the cloud's picture
  float time = 0;                    // seconds since the cloud started
  eng::Color c1{1, 1, 1, 0};         // faded out
  eng::Color c2{1, 1, 1, 1};         // faded in
  bool s = true;                     // the routine runs

  void onCreate() override;
  void onStart() override;

  eng::Routine EffectLoop();

  ENG_METHODS(Object_Cloud, ENG_METHOD(EffectLoop))
};
