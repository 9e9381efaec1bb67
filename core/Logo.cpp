/*
 * Chooses the boot picture by device language, drops an active or pending connection and schedules
 * the main scene's load.
 */
#include "core/Logo.h"

#include "platform/net/net.h"
#include "platform/ui/ui.h"

void Logo::onStart() {
  if (auto* image = getComponent<ui::Sprite>())
    image->sprite = eng::device().language == eng::SystemLanguage::Korean ? logo1 : logo2;
  if (net::connected() || net::connecting()) net::disconnect();
  invoke("LoadMainScene", 1.0f);
}

void Logo::LoadMainScene() {
  eng::loadScene(1);
}
