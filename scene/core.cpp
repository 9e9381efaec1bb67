// Scene data of the game core: its clips, the gold counter templates and the two
// scenes (the boot scene and the main scene are built by scene/boot_scene.cpp
// and scene/main_scene.cpp).
#include "core/Profile.h"
#include "platform/engine/engine.h"
#include "platform/ui/ui.h"
#include "scene/core_names.h"
#include "scene/scene.h"

namespace scene {

namespace {

void addGoldCounter(eng::GameObject& counter, eng::GameObject& labelObject) {
  auto* label = labelObject.addComponent<ui::Label>();
  label->fontSize = 30;
  label->color = eng::Color::hex(0xFAED7D);
  label->size = {160, 40};
  label->depth = 40;
  auto* coin = counter.addComponent<eng::AudioSource>();
  coin->clip = eng::AudioClips::find(clip::Coin);
  auto* gold = counter.addComponent<Object_UIGold>();
  gold->UL = label;
  gold->AS = coin;
}

}  // namespace

void registerCoreData() {
  // Music loops and short sounds, with their lengths in seconds (the windowed
  // client synthesises them by name).
  for (const char* music : {clip::MusicMenu, clip::Music1, clip::Music2, clip::Music3, clip::Music4})
    eng::AudioClips::add(music, 32.0f);
  eng::AudioClips::add(clip::MusicEnd, 24.0f);
  eng::AudioClips::add(clip::LevelUp, 1.2f);
  eng::AudioClips::add(clip::Button, 0.15f);
  eng::AudioClips::add(clip::Button2, 0.2f);
  eng::AudioClips::add(clip::SkillButton, 0.3f);
  eng::AudioClips::add(clip::Pick, 1.0f);
  eng::AudioClips::add(clip::Chat, 0.25f);
  eng::AudioClips::add(clip::Grade, 1.5f);
  eng::AudioClips::add(clip::GradeFail, 1.0f);
  eng::AudioClips::add(clip::GradeSuccess, 1.2f);
  eng::AudioClips::add(clip::Alert, 0.4f);
  eng::AudioClips::add(clip::Alert2, 0.3f);
  eng::AudioClips::add(clip::CountTick, 0.12f);
  eng::AudioClips::add(clip::Coin, 0.1f);

  // The level-up gold counter: made under the key icon's object.
  eng::Templates::add("UI/UILevelUpGold", [](eng::GameObject& root) { addGoldCounter(root, root); });
  // The ad gold counter: made with no parent, so it carries its own UI root.
  eng::Templates::add("UI/UIGold", [](eng::GameObject& root) {
    root.addComponent<ui::Root>();
    auto* label = eng::createObject("Label", &root.transform());
    label->transform().setLocalPosition({0, 140, 0});
    addGoldCounter(root, *label);
  });

  eng::Scenes::add(0, buildBootScene);
  eng::Scenes::add(1, buildMainScene);
}

}  // namespace scene
