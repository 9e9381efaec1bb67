// Builders of skill buttons for the scene files: a button is one UI object
// with its picture on a round backing, its touch area, the Skill_Cooltime with
// the fill dial drawn over the picture, its own audio source when it has a
// sound, and the skill component whose handler the button's click calls.
// Buttons are 100 x 100 UI pixels at scale 1, icons the same at the passive
// row's scale.
#pragma once

#include "match/skills/Skill_Cooltime.h"
#include "platform/engine/engine.h"
#include "platform/ui/ui.h"

namespace scene::skillui {

inline constexpr eng::Vec2 kIconSize{100, 100};
inline constexpr int kIconDepth = 12;  // above the game view's labels (the backing one below)
inline constexpr int kDialDepth = 13;

// Cool-down settings of a button (seconds at rate 1).
struct Cooldown {
  float seconds = 5;
  bool stageDelay = false;
};

// The icon's picture over a round backing.
inline ui::Sprite* picture(eng::GameObject& o, const char* sprite, eng::Color color) {
  auto* back = eng::createObject("Back", &o.transform())->addComponent<ui::Sprite>();
  back->sprite = "ui:circle";
  back->size = kIconSize;
  back->color = eng::Color(0.08f, 0.1f, 0.16f, 0.7f);
  back->depth = kIconDepth - 1;
  auto* s = o.addComponent<ui::Sprite>();
  s->sprite = sprite;
  s->size = kIconSize * 0.8f;
  s->color = color;
  s->depth = kIconDepth;
  return s;
}

// The cool-down of a button or icon, with its dial; a button also gets its
// touch area.
inline Skill_Cooltime* cooldown(eng::GameObject& o, const Cooldown& c, bool touch = true) {
  auto* sc = o.addComponent<Skill_Cooltime>();
  sc->cooltimemax = c.seconds;
  sc->StageDelay = c.stageDelay;
  eng::GameObject* dial = eng::createObject("Dial", &o.transform());
  auto* d = dial->addComponent<ui::Sprite>();
  d->sprite = "ui:circle";
  d->size = kIconSize * 0.9f;
  d->color = eng::Color(0, 0, 0, 0.55f);
  d->radialFill = true;
  d->fill = 0;
  d->depth = kDialDepth;
  sc->ut = d;
  if (touch) {
    auto* area = o.addComponent<ui::TouchArea>();
    area->size = kIconSize;
    sc->bc = area;
  }
  return sc;
}

// An active button: picture, touch area, cool-down, its own sound (when a clip
// is named), the skill component and the click bound to its handler.
template <class Skill>
Skill* skillButton(eng::GameObject& o, const char* sprite, uint32_t color, const Cooldown& c,
                   const char* handler, const char* clip = nullptr) {
  picture(o, sprite, eng::Color::hex(color));
  cooldown(o, c);
  if (clip) o.addComponent<eng::AudioSource>()->clip = eng::AudioClips::find(clip);
  auto* skill = o.addComponent<Skill>();
  auto* b = o.addComponent<ui::Button>();
  b->size = kIconSize;
  b->depth = kIconDepth;
  b->onClick.push_back({skill, handler});
  return skill;
}

}  // namespace scene::skillui
