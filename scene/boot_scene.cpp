// The boot scene (index 0): the logo for one second, then the main scene.
#include "core/Logo.h"
#include "platform/engine/engine.h"
#include "platform/ui/ui.h"
#include "scene/core_names.h"
#include "scene/scene.h"

namespace scene {

void buildBootScene(eng::World& world) {
  auto* camera = world.createObject("Main Camera");
  camera->setTag("MainCamera");
  camera->addComponent<eng::Camera>()->background = eng::Color::hex(0x000000);

  auto* root = world.createObject("UI");
  root->addComponent<ui::Root>();
  auto* logo = world.createObject("Logo", &root->transform());
  auto* picture = logo->addComponent<ui::Sprite>();
  picture->size = {512, 512};
  auto* component = logo->addComponent<Logo>();
  component->logo1 = sprite::LogoKorean;
  component->logo2 = sprite::Logo;
}

}  // namespace scene
