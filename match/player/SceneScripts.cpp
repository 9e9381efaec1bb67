/*
 * Disconnects, even while still connecting, before scene 1 loads; Pickga destroys its whole
 * object.
 */
#include "match/player/SceneScripts.h"

#include "platform/net/net.h"

void RRR::onUpdate() {
  if (net::connected() || net::connecting()) net::disconnect();
  eng::loadScene(1);
}

void Pickga::Destro() {
  eng::destroy(&gameObject());
}
