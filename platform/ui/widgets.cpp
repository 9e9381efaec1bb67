// The widgets' own behaviour: bindings, buttons, sliders, lists, inputs, grids,
// scroll and spring panels.
#include <algorithm>
#include <cmath>

#include "platform/ui/ui.h"

namespace ui {

namespace {

// The focused input of each world.
eng::WorldStatic<eng::Ref<Input>> g_focused;

const char* argTypeName(const eng::Value& arg) {
  return eng::typeName(eng::typeOf(arg));
}

}  // namespace

void fire(const std::vector<Binding>& bindings, const eng::Value& arg) {
  // A handler may change the list it was called from (or destroy its owner), so
  // the calls run over a copy.
  const std::vector<Binding> calls = bindings;
  for (const Binding& b : calls) {
    // The target is looked up anew for each call, so one destroyed by an earlier handler in the
    // same list ends in the warning below.
    eng::Component* target = b.target.get();
    if (!target) {
      eng::logWarning(eng::cat("ui: handler ", b.method, " has no target (gone or never set)"));
      continue;
    }
    bool done = false;
    target->world().guarded("ui handler", [&] { done = target->call(b.method, arg); });
    if (!done) {
      const eng::MethodTable* table = target->methods();
      if (!table || !table->find(b.method))
        eng::logWarning(
            eng::cat("ui: no method ", b.method, " on the handler's object ", target->gameObject().name()));
      else
        eng::logWarning(eng::cat("ui: method ", b.method, " on ", target->gameObject().name(),
                                 " does not take an argument of type ", argTypeName(arg)));
    }
  }
}

// ---- geometry ----

Rect Rect::centred(eng::Vec2 centre, eng::Vec2 size) {
  // fabs keeps min at or below max: a size of (-100, 40) gives the same rectangle as (100, 40).
  eng::Vec2 half{std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f};
  return {centre - half, centre + half};
}

Rect Rect::intersect(const Rect& o) const {
  Rect r{{std::max(min.x, o.min.x), std::max(min.y, o.min.y)},
         {std::min(max.x, o.max.x), std::min(max.y, o.max.y)}};
  // Without overlap the rectangle collapses to zero size instead of turning inside out: 0..10 with
  // 20..30 gives min 20, max 10, then max 20, and empty() holds.
  if (r.max.x < r.min.x) r.max.x = r.min.x;
  if (r.max.y < r.min.y) r.max.y = r.min.y;
  return r;
}

eng::Color Widget::drawColor() const {
  eng::Color c = color;
  // clamp01 works on the product, so a colour alpha of 0.25 with alpha 2 draws at 0.5. An infinite
  // or NaN alpha draws fully transparent.
  float a = std::isfinite(alpha) ? alpha : 0.0f;
  c.a = eng::clamp01(c.a * a);
  return c;
}

// ---- buttons ----

void Button::click() {
  if (!isActiveAndEnabled()) return;
  fire(onClick);
}

void Button::touchBegan(int id, eng::Vec2) {
  // An id is held once at most, so the single erase in touchEnded fully releases it.
  if (std::find(pressedBy_.begin(), pressedBy_.end(), id) == pressedBy_.end()) pressedBy_.push_back(id);
}

void Button::touchEnded(int id, eng::Vec2, bool over) {
  auto it = std::find(pressedBy_.begin(), pressedBy_.end(), id);
  if (it == pressedBy_.end()) return;
  // Erased before click(): a handler may disable this button, and onDisable clears the vector.
  // Handlers also see pressed() without this touch.
  pressedBy_.erase(it);
  if (over) click();
}

// ---- popups ----

void Popup::dismiss() {
  if (!isActiveAndEnabled()) return;
  fire(onDismiss);
}

void Popup::touchBegan(int id, eng::Vec2 uiPos) {
  // Touches that begin inside the rectangle are not recorded, so touchEnded finds no id for them
  // and a drag from the panel outwards never dismisses it.
  if (!uiRect(gameObject(), size).contains(uiPos)) outsideBy_.push_back(id);
}

void Popup::touchEnded(int id, eng::Vec2 uiPos, bool over) {
  auto it = std::find(outsideBy_.begin(), outsideBy_.end(), id);
  if (it == outsideBy_.end()) return;
  outsideBy_.erase(it);
  if (over && !uiRect(gameObject(), size).contains(uiPos)) dismiss();
}

// ---- sliders ----

void Slider::setValue(float v) {
  // NaN must stop here: it compares unequal to everything, so the change test below would let it
  // through.
  if (std::isnan(v)) {
    eng::logWarning(eng::cat("ui: slider ", gameObject().name(), " was given a value that is not a number"));
    return;
  }
  v = eng::clamp01(v);
  // Setting the same value again is silent, which also ends the recursion when an onChange handler
  // writes the value back.
  if (v == value_) return;
  value_ = v;
  fire(onChange, value_);
}

void Slider::touchBegan(int, eng::Vec2 uiPos) {
  touchMoved(0, uiPos);
}

void Slider::touchMoved(int, eng::Vec2 uiPos) {
  Rect r = uiRect(gameObject(), size);
  float w = r.max.x - r.min.x;
  if (w <= 0) return;
  // For a bar from x -100 to 100, a touch at 50 gives (50 + 100) / 200 = 0.75. A drag past either
  // end is clamped by setValue.
  setValue((uiPos.x - r.min.x) / w);
}

// ---- text lists ----

void TextList::add(std::string line) {
  lines_.push_back(std::move(line));
  if (maxLines > 0 && lines_.size() > static_cast<size_t>(maxLines))
    lines_.erase(lines_.begin(), lines_.end() - maxLines);
}

// ---- text inputs ----

Input* focusedInput() {
  if (!eng::World::currentOrNull()) return nullptr;
  Input* in = g_focused.get().get();
  // An input that is inactive or disabled is not reported, even if the slot still refers to it.
  return (in && in->isActiveAndEnabled()) ? in : nullptr;
}

bool Input::focused() const {
  return eng::World::currentOrNull() && g_focused.get().get() == this;
}

void Input::focus() {
  // There is one slot per world, so focusing this input takes the focus from the one that had it.
  g_focused = eng::Ref<Input>(this);
}

void Input::blur() {
  // Only the holder may empty the slot; otherwise disabling one input would take the focus from
  // another.
  if (focused()) g_focused.get().reset();
}

void Input::touchBegan(int, eng::Vec2) {
  focus();
}

void Input::type(std::string_view utf8) {
  std::string clean;
  for (char c : utf8) {
    unsigned char u = static_cast<unsigned char>(c);
    // Testing single bytes is enough: in UTF-8 every byte of a multi-byte character is 0x80 or
    // above, so none is mistaken for a control.
    if (u < 0x20 || u == 0x7f) continue;  // line breaks, tabs and other controls
    clean += c;
  }
  text += clean;
  // The limit covers the whole text, not just the new part: with a limit of 5, "abc" plus "def"
  // becomes "abcde".
  if (characterLimit > 0 && charCount(text) > characterLimit)
    text = std::string(firstChars(text, characterLimit));
  onUpdate();
}

void Input::backspace() {
  text = std::string(dropLastChar(text));
  onUpdate();
}

void Input::submit() {
  // The value is copied first because clearOnSubmit empties text. The handlers run last, so they
  // may refill or refocus the field without submit() undoing it.
  std::string value = text;
  blur();
  if (clearOnSubmit) text.clear();
  onUpdate();
  fire(onSubmit, value);
}

void Input::onUpdate() {
  // The label is written only when the text changes, so whatever a Label shows beside an empty
  // input stays until the first character arrives.
  if (text == shown_) return;
  shown_ = text;
  if (auto* label = getComponent<Label>()) label->setText(text);
}

// ---- grids ----

void Grid::reposition() {
  int index = 0;
  const int perLine = maxPerLine > 0 ? maxPerLine : 0;
  for (eng::Transform* child : transform().children()) {
    eng::GameObject& obj = child->gameObject();
    if (obj.destroyRequested()) continue;
    if (hideInactive && !obj.activeSelf()) continue;
    int line = perLine ? index / perLine : 0;
    int place = perLine ? index % perLine : index;
    float x, y;
    if (arrangement == Arrangement::Horizontal) {
      x = place * cellWidth;
      y = -line * cellHeight;
    } else {
      x = line * cellWidth;
      y = -place * cellHeight;
    }
    eng::Vec3 p = child->localPosition();
    child->setLocalPosition({x, y, p.z});
    ++index;
  }
}

void Grid::onEnable() {
  if (repositionOnEnable) reposition();
}

void Grid::onStart() {
  // Children made after the grid was enabled (a scene builds the grid first).
  if (repositionOnEnable) reposition();
}

// ---- scroll and spring panels ----

float ScrollPanel::scrollPosition() const {
  const auto& children = transform().children();
  if (children.empty()) return 0;
  eng::Vec3 p = children.front()->localPosition();
  return vertical ? p.y : p.x;
}

void ScrollPanel::scroll(float delta) {
  // A NaN or infinite delta would ruin the position of every child for good, since later moves
  // only add to it.
  if (!std::isfinite(delta) || delta == 0) return;
  for (eng::Transform* child : transform().children()) {
    eng::Vec3 p = child->localPosition();
    (vertical ? p.y : p.x) += delta;
    child->setLocalPosition(p);
  }
}

float ScrollPanel::settled(float p) const {
  // The range is applied after the snap and wins over it: with snap 100 and range 0..250, position
  // 270 rounds to 300 and rests at 250.
  if (snap > 0) p = std::round(p / snap) * snap;
  if (maxScroll > minScroll) p = std::clamp(p, minScroll, maxScroll);
  return p;
}

float ScrollPanel::restPosition() const {
  return settled(scrollPosition());
}

float ScrollPanel::target() const {
  auto* spring = getComponent<SpringPanel>();
  // Only an enabled spring counts; a disabled one still holds the target of an earlier motion.
  if (spring && spring->enabled()) return vertical ? spring->target.y : spring->target.x;
  return scrollPosition();
}

void ScrollPanel::release() {
  if (restPosition() == scrollPosition()) return;
  springTo(scrollPosition());
}

void ScrollPanel::springTo(float position) {
  const auto& children = transform().children();
  if (children.empty() || !std::isfinite(position)) return;
  float rest = settled(position);
  eng::Vec3 first = children.front()->localPosition();
  // The other axis keeps the first child's present position, so the spring moves the content along
  // the scroll axis only.
  eng::Vec2 to = vertical ? eng::Vec2{first.x, rest} : eng::Vec2{rest, first.y};
  auto* spring = getComponent<SpringPanel>();
  if (!spring) spring = gameObject().addComponent<SpringPanel>();
  spring->begin(to);
}

void ScrollPanel::step(float steps) {
  if (!isActiveAndEnabled() || !std::isfinite(steps) || steps == 0) return;
  // Forward shows what lies further down (content moves up) or further right
  // (content moves left).
  float along = (snap > 0 ? snap : wheelStep) * steps;
  // Counting from target() lets quick steps add up: with snap 100 at position 0, two steps in a
  // row aim at 100 and then 200, though the content has hardly moved.
  springTo(target() + (vertical ? along : -along));
}

void ScrollPanel::wheelBy(float steps) {
  if (!std::isfinite(steps)) return;
  if (snap <= 0) {
    step(steps);
    return;
  }
  if (steps * wheelLeft_ < 0) wheelLeft_ = 0;  // turned back: what was left of a step goes
  wheelLeft_ += steps;
  // trunc rounds toward zero, so both directions behave alike: three turns of 0.4 make 1.2, which
  // moves one step and keeps about 0.2.
  float whole = std::trunc(wheelLeft_);
  wheelLeft_ -= whole;
  step(whole);
}

void ScrollPanel::centreOn(const eng::GameObject& item) {
  if (!isActiveAndEnabled()) return;
  eng::Vec2 scale = uiScale(gameObject());
  // Both positions are measured where the content is now, so the result is added to
  // scrollPosition(), not target(). In an unscaled vertical panel at y 0, an item at -150 gives
  // +150 and moves up to the centre.
  eng::Vec2 away = uiPosition(gameObject()) - uiPosition(item);
  float delta = vertical ? away.y / scale.y : away.x / scale.x;
  // Catches the division by a zero scale.
  if (!std::isfinite(delta)) return;
  springTo(scrollPosition() + delta);
}

void SpringPanel::begin(eng::Vec2 to) {
  if (!std::isfinite(to.x) || !std::isfinite(to.y)) return;
  target = to;
  setEnabled(true);
}

void SpringPanel::onUpdate() {
  const auto& children = transform().children();
  if (children.empty() || !std::isfinite(target.x) || !std::isfinite(target.y)) {
    setEnabled(false);
    return;
  }
  eng::Vec3 first = children.front()->localPosition();
  eng::Vec2 now{first.x, first.y};
  float dt = eng::Time::deltaTime();
  // The exponential makes the motion independent of the frame rate. Strength 8 over 0.1 s covers 1
  // - exp(-0.8), about 55% of the remaining way.
  float k = 1.0f - std::exp(-std::max(0.0f, strength) * std::max(0.0f, dt));
  eng::Vec2 next = now + (target - now) * k;
  bool arrived = (target - next).length() < 0.5f;
  // The exponential alone would only creep closer, so the last half unit is taken in one go and
  // the spring can switch off.
  if (arrived) next = target;
  eng::Vec2 delta = next - now;
  for (eng::Transform* child : children) {
    eng::Vec3 p = child->localPosition();
    child->setLocalPosition({p.x + delta.x, p.y + delta.y, p.z});
  }
  if (arrived) setEnabled(false);
}

// ---- anchors ----

void Anchor::setHome(eng::Vec3 local) {
  // The first placement must come before home_ is set, because it records the object's current
  // position as home and would overwrite the new one.
  if (!homed_) apply();
  home_ = local;
  // No real window has this size, so the apply() below gets past its unchanged-size check.
  placedFor_ = {-1, -1};
  apply();
}

void Anchor::apply() {
  const Root* root = nullptr;
  for (eng::Transform* t = transform().parent(); t && !root; t = t->parent())
    root = t->gameObject().getComponent<Root>();
  if (!root) return;
  const eng::Vec2 screen = world().input().screenSize;
  // apply() runs every frame but does its work only when the window size changes or setHome asks
  // for it.
  if (homed_ && screen.x == placedFor_.x && screen.y == placedFor_.y) return;
  if (!homed_) {
    homed_ = true;
    home_ = transform().localPosition();
    // Sizes are recorded once, before any growth, so each placement starts from them and repeated
    // window changes do not add up.
    for (Widget* w : gameObject().getComponents<Widget>()) sizes_.push_back({eng::Ref<Widget>(w), w->size});
    if (auto* a = getComponent<TouchArea>()) areaSize_ = a->size;
  }
  placedFor_ = screen;
  const eng::Vec2 room = extraRoom(*root, screen);
  // The parents' scale turns UI pixels of the root into this object's local units.
  eng::Vec2 scale{1, 1};
  for (eng::Transform* t = transform().parent(); t && !t->gameObject().getComponent<Root>();
       t = t->parent()) {
    scale.x *= t->localScale().x;
    scale.y *= t->localScale().y;
  }
  // Under parents scaled by 2, a shift of 120 root pixels becomes 60 local units. A zero scale
  // leaves the value undivided.
  auto local = [](float v, float s) { return s != 0 ? v / s : v; };
  transform().setLocalPosition({home_.x + local(room.x * 0.5f * side.x, scale.x),
                                home_.y + local(room.y * 0.5f * side.y, scale.y), home_.z});
  // With a room of 240, side.y 0.5 and stretch.y 0.5 and no scaling, the centre rises 60 and the
  // height grows 120: the top goes up 120 and the foot stays.
  const eng::Vec2 grow{room.x * stretch.x, room.y * stretch.y};
  for (auto& [w, size] : sizes_)
    if (w) w->size = {size.x + grow.x, size.y + grow.y};
  if (auto* a = getComponent<TouchArea>()) a->size = {areaSize_.x + grow.x, areaSize_.y + grow.y};
}

}  // namespace ui
