// Small builders of UI objects for the scene files: plain nodes, captions whose
// text follows the language, panels that keep touches from what lies under
// them, modal popups, buttons with one handler, text inputs.
#pragma once

#include <string>
#include <vector>

#include "core/LangManager.h"
#include "platform/engine/engine.h"
#include "platform/ui/ui.h"
#include "scene/core_names.h"

namespace scene::build {

// A label's texts in language order (English first); one text is not translated.
using Texts = std::vector<std::string>;

// The outline of texts that stand on the 3D view (or on pictures as busy).
inline constexpr eng::Color kTextOutline{0.04f, 0.05f, 0.09f, 0.9f};

// The menu's row of buttons along the top of the window, right of centre.
inline constexpr eng::Vec2 kTopBar{1, 1};

// Keeps an object by an edge of the window (see ui::Anchor).
inline ui::Anchor* anchor(eng::GameObject& o, eng::Vec2 side, eng::Vec2 stretch = {0, 0}) {
  auto* a = o.addComponent<ui::Anchor>();
  a->side = side;
  a->stretch = stretch;
  return a;
}

inline eng::GameObject* node(eng::World& w, const char* name, eng::GameObject* parent,
                             eng::Vec2 pos = {0, 0}) {
  auto* o = w.createObject(name, parent ? &parent->transform() : nullptr);
  o->transform().setLocalPosition({pos.x, pos.y, 0});
  return o;
}

inline ui::Label* addCaption(eng::GameObject& o, eng::Vec2 size, float fontSize, const Texts& texts,
                             int depth, ui::Label::Align align = ui::Label::Align::Center) {
  auto* l = o.addComponent<ui::Label>();
  l->size = size;
  l->fontSize = fontSize;
  l->depth = depth;
  l->align = align;
  l->setText(texts.empty() ? "" : texts[0]);
  if (texts.size() > 1) o.addComponent<LangLabel>()->lang = texts;
  return l;
}

inline ui::Label* caption(eng::World& w, eng::GameObject* parent, eng::Vec2 pos, eng::Vec2 size,
                          float fontSize, const Texts& texts, int depth,
                          ui::Label::Align align = ui::Label::Align::Center, const char* name = "Caption") {
  return addCaption(*node(w, name, parent, pos), size, fontSize, texts, depth, align);
}

inline ui::Sprite* addSprite(eng::GameObject& o, const char* sprite, eng::Vec2 size, eng::Color color,
                             int depth) {
  auto* s = o.addComponent<ui::Sprite>();
  s->sprite = sprite;
  s->size = size;
  s->color = color;
  s->depth = depth;
  return s;
}

// A panel: a picture that takes the touches on it.
inline eng::GameObject* panel(eng::World& w, const char* name, eng::GameObject* parent, eng::Vec2 size,
                              eng::Color color, int depth, eng::Vec2 pos = {0, 0}) {
  auto* o = node(w, name, parent, pos);
  addSprite(*o, sprite::Panel, size, color, depth);
  o->addComponent<ui::TouchArea>()->size = size;
  return o;
}

inline ui::Button* button(eng::World& w, const char* name, eng::GameObject* parent, eng::Vec2 pos,
                          eng::Vec2 size, const Texts& texts, eng::Component* target, const char* method,
                          int depth, float fontSize = 22) {
  auto* o = node(w, name, parent, pos);
  addSprite(*o, sprite::Button, size, eng::Color::hex(0x3a4a66), depth);
  o->addComponent<ui::TouchArea>()->size = size;
  auto* b = o->addComponent<ui::Button>();
  b->size = size;
  b->depth = depth;
  if (target) b->onClick.push_back({target, method});
  addCaption(*o, size, fontSize, texts, depth + 1);
  return b;
}

// Makes a panel modal: what lies under it is dimmed and out of reach, and a
// tap outside it or the Back key does what its close button does.
inline ui::Popup* modal(eng::GameObject& panel, eng::Vec2 size, int depth, const ui::Button& close) {
  auto* p = panel.addComponent<ui::Popup>();
  p->size = size;
  p->depth = depth - 1;  // the backdrop goes under the panel's own picture
  p->onDismiss = close.onClick;
  return p;
}

// A one-line text field; its own label shows the text.
inline ui::Input* input(eng::World& w, eng::GameObject* parent, eng::Vec2 pos, size_t limit, int depth,
                        eng::Vec2 size = {360, 50}) {
  auto* o = node(w, "Input", parent, pos);
  addSprite(*o, sprite::Panel, size, eng::Color::hex(0x0f1522), depth);
  o->addComponent<ui::TouchArea>()->size = size;
  auto* label = o->addComponent<ui::Label>();
  label->size = {size.x - 16, size.y - 8};
  label->fontSize = 24;
  label->align = ui::Label::Align::Left;
  label->depth = depth + 1;
  auto* field = o->addComponent<ui::Input>();
  field->size = size;
  field->depth = depth + 1;
  field->characterLimit = limit;
  return field;
}

// A button that submits a text field to the field's own handlers.
class SubmitField : public eng::Component {
 public:
  eng::Ref<ui::Input> Field;
  void Submit() {
    if (Field) Field->submit();
  }
  ENG_METHODS(SubmitField, ENG_METHOD(Submit))
};

}  // namespace scene::build
