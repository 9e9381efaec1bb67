// The UI root: geometry, draw order, hit tests and the routing of touches and
// typed text to the widgets.
#include <algorithm>
#include <cmath>
#include <set>

#include "platform/ui/ui.h"

namespace ui {

namespace {

bool hasRoot(const eng::GameObject& obj) {
  return obj.getComponent<Root>() != nullptr;
}

eng::Vec2 xy(eng::Vec3 v) {
  return {v.x, v.y};
}
eng::Vec2 mul(eng::Vec2 a, eng::Vec2 b) {
  return {a.x * b.x, a.y * b.y};
}

// One active object met by the walk over a root's hierarchy, with what the
// walk found on it (each object's components are looked at once).
struct Visit {
  eng::GameObject* obj;
  eng::Vec2 pos, scale;  // UI position and accumulated scale
  int depth;             // of its widgets, or inherited from the nearest widget above
  bool clipped;
  Rect clip;
  TouchArea* area;  // its touch area, when enabled
  Popup* popup;     // its popup, when enabled: it takes touches anywhere
};

template <class F>
void walk(eng::GameObject& obj, bool top, eng::Vec2 pos, eng::Vec2 scale, int inheritedDepth, bool clipped,
          Rect clip, F& visit) {
  if (!obj.activeSelf() || obj.destroyRequested()) return;
  bool anyWidget = false;
  int depth = 0;
  ScrollPanel* panel = nullptr;
  TouchArea* area = nullptr;
  Popup* popup = nullptr;
  for (const auto& c : obj.components()) {
    if (auto* w = dynamic_cast<Widget*>(c.get())) {
      if (auto* p = dynamic_cast<ScrollPanel*>(w); p && !panel) panel = p;
      if (!w->enabled()) continue;
      if (auto* p = dynamic_cast<Popup*>(w); p && !popup) popup = p;
      depth = anyWidget ? std::max(depth, w->depth) : w->depth;
      anyWidget = true;
    } else if (auto* a = dynamic_cast<TouchArea*>(c.get()); a && !area && a->enabled()) {
      area = a;
    } else if (!top && dynamic_cast<Root*>(c.get())) {
      return;  // a root inside a root looks after its own hierarchy
    }
  }
  if (!anyWidget) depth = inheritedDepth;
  visit(Visit{&obj, pos, scale, depth, clipped, clip, area, popup});
  if (panel && panel->clip) {
    Rect own = Rect::centred(pos, mul(panel->size, scale));
    clip = clipped ? clip.intersect(own) : own;
    clipped = true;
  }
  for (eng::Transform* child : obj.transform().children()) {
    eng::Vec2 lp = xy(child->localPosition());
    eng::Vec2 ls = xy(child->localScale());
    walk(child->gameObject(), false, pos + mul(scale, lp), mul(scale, ls), depth, clipped, clip, visit);
  }
}

template <class F>
void walkRoot(eng::GameObject& root, F&& visit) {
  if (!root.activeInHierarchy()) return;
  walk(root, true, {0, 0}, {1, 1}, 0, false, Rect{}, visit);
}

std::vector<eng::Ref<Widget>> widgetsOn(eng::GameObject& obj) {
  std::vector<eng::Ref<Widget>> out;
  for (Widget* w : obj.getComponents<Widget>())
    if (w->enabled()) out.emplace_back(w);
  return out;
}

bool takesDrag(eng::GameObject& obj) {
  for (Widget* w : obj.getComponents<Widget>())
    if (w->enabled() && w->takesDrag()) return true;
  return false;
}

// Whether a tap on the object does something of its own.
bool takesTap(eng::GameObject& obj) {
  for (Widget* w : obj.getComponents<Widget>())
    if (w->enabled() && (dynamic_cast<Button*>(w) || dynamic_cast<Input*>(w) || w->takesDrag())) return true;
  return false;
}

// The nearest enabled scroll panel at or above an object, below the root.
ScrollPanel* scrollerFor(eng::GameObject& obj) {
  for (eng::Transform* t = &obj.transform(); t; t = t->parent()) {
    if (auto* p = t->gameObject().getComponent<ScrollPanel>(); p && p->isActiveAndEnabled()) return p;
    if (hasRoot(t->gameObject())) break;
  }
  return nullptr;
}

using Touches = std::map<int, Root::TouchState>;

void endTouch(eng::GameObject& root, Touches& touches, int id, eng::Vec2 p, bool cancelled) {
  auto it = touches.find(id);
  if (it == touches.end()) return;
  Root::TouchState st = it->second;
  touches.erase(it);
  if (ScrollPanel* sp = st.scroller.get()) {
    if (sp->isActiveAndEnabled()) sp->release();
    return;
  }
  eng::GameObject* target = st.target.get();
  if (!target) return;
  bool over = !cancelled && target->activeInHierarchy() && hitTest(root, p) == target;
  for (auto& w : widgetsOn(*target))
    if (w) w->touchEnded(id, p, over);
  // A tap on a list's item brings it to the list's centre.
  eng::Ref<eng::GameObject> item(target);
  if (over && item && item->activeInHierarchy() && !takesTap(*item))
    if (ScrollPanel* sp = scrollerFor(*item); sp && sp->centreOnTap) sp->centreOn(*item);
}

void beginTouch(eng::GameObject& root, Touches& touches, int id, eng::Vec2 p) {
  if (touches.count(id)) endTouch(root, touches, id, p, true);
  eng::GameObject* hit = hitTest(root, p);
  // A touch anywhere but on the focused input takes the focus away.
  if (Input* f = focusedInput(); f && &f->gameObject() != hit) f->blur();
  if (!hit) return;
  touches[id] = Root::TouchState{hit, p, p, {}};
  for (auto& w : widgetsOn(*hit))
    if (w) w->touchBegan(id, p);
}

void moveTouch(Touches& touches, int id, eng::Vec2 p) {
  auto it = touches.find(id);
  if (it == touches.end()) return;
  Root::TouchState& st = it->second;
  eng::Vec2 step = p - st.last;
  st.last = p;
  if (st.scroller) {
    ScrollPanel* sp = st.scroller.get();
    if (sp && sp->isActiveAndEnabled()) sp->scroll(sp->vertical ? step.y : step.x);
    return;
  }
  eng::GameObject* target = st.target.get();
  if (!target || !target->activeInHierarchy()) return;
  if (!takesDrag(*target)) {
    if (ScrollPanel* sp = scrollerFor(*target)) {
      eng::Vec2 moved = p - st.start;
      if (std::fabs(sp->vertical ? moved.y : moved.x) > sp->dragThreshold) {
        // The panel takes the drag: the touched widget lets go without a click.
        eng::Ref<ScrollPanel> keep(sp);
        for (auto& w : widgetsOn(*target))
          if (w) w->touchEnded(id, p, false);
        if (!keep) return;
        st.scroller = keep;
        if (auto* spring = sp->getComponent<SpringPanel>()) spring->setEnabled(false);
        sp->scroll(sp->vertical ? moved.y : moved.x);
        return;
      }
    }
  }
  for (auto& w : widgetsOn(*target))
    if (w) w->touchMoved(id, p);
}

}  // namespace

// ---- geometry ----

float uiPixelScale(const Root& root, eng::Vec2 screenSize) {
  if (root.virtualSize.x <= 0 || root.virtualSize.y <= 0) return 1.0f;
  float s = std::min(screenSize.x / root.virtualSize.x, screenSize.y / root.virtualSize.y);
  return (std::isfinite(s) && s > 0) ? s : 1.0f;
}

eng::Vec2 extraRoom(const Root& root, eng::Vec2 screenSize) {
  float s = uiPixelScale(root, screenSize);
  return {std::max(0.0f, screenSize.x / s - root.virtualSize.x),
          std::max(0.0f, screenSize.y / s - root.virtualSize.y)};
}

eng::Vec2 screenToUi(const Root& root, eng::Vec2 screen, eng::Vec2 screenSize) {
  float s = uiPixelScale(root, screenSize);
  return {(screen.x - screenSize.x * 0.5f) / s, (screenSize.y * 0.5f - screen.y) / s};
}

eng::Vec2 uiToScreen(const Root& root, eng::Vec2 ui, eng::Vec2 screenSize) {
  float s = uiPixelScale(root, screenSize);
  return {screenSize.x * 0.5f + ui.x * s, screenSize.y * 0.5f - ui.y * s};
}

eng::Vec2 uiPosition(const eng::GameObject& obj) {
  if (hasRoot(obj)) return {0, 0};
  eng::Vec2 pos = xy(obj.transform().localPosition());
  for (const eng::Transform* t = obj.transform().parent(); t && !hasRoot(t->gameObject()); t = t->parent())
    pos = xy(t->localPosition()) + mul(xy(t->localScale()), pos);
  return pos;
}

eng::Vec2 uiScale(const eng::GameObject& obj) {
  eng::Vec2 s{1, 1};
  for (const eng::Transform* t = &obj.transform(); t && !hasRoot(t->gameObject()); t = t->parent())
    s = mul(s, xy(t->localScale()));
  return s;
}

Rect uiRect(const eng::GameObject& obj, eng::Vec2 size) {
  return Rect::centred(uiPosition(obj), mul(size, uiScale(obj)));
}

// ---- order and hits ----

std::vector<DrawItem> drawList(eng::GameObject& root) {
  struct Entry {
    DrawItem item;
    int depth;
  };
  std::vector<Entry> entries;
  walkRoot(root, [&](const Visit& v) {
    for (const auto& c : v.obj->components()) {
      auto* w = dynamic_cast<Widget*>(c.get());
      if (!w || !w->enabled()) continue;
      DrawItem item{w, Rect::centred(v.pos, mul(w->size, v.scale)), v.clipped, v.clip};
      entries.push_back({item, w->depth});
    }
  });
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.depth < b.depth; });
  std::vector<DrawItem> out;
  out.reserve(entries.size());
  for (auto& e : entries) out.push_back(e.item);
  return out;
}

eng::GameObject* hitTest(eng::GameObject& root, eng::Vec2 uiPos) {
  eng::GameObject* best = nullptr;
  int bestDepth = 0;
  walkRoot(root, [&](const Visit& v) {
    if (!v.popup) {
      if (!v.area) return;
      if (v.clipped && !v.clip.contains(uiPos)) return;
      if (!Rect::centred(v.pos, mul(v.area->size, v.scale)).contains(uiPos)) return;
    }
    // Later in the walk is drawn later, so it wins a tie.
    if (!best || v.depth >= bestDepth) {
      best = v.obj;
      bestDepth = v.depth;
    }
  });
  return best;
}

Popup* topPopup(eng::GameObject& root) {
  Popup* best = nullptr;
  int bestDepth = 0;
  walkRoot(root, [&](const Visit& v) {
    if (v.popup && (!best || v.depth >= bestDepth)) {
      best = v.popup;
      bestDepth = v.depth;
    }
  });
  return best;
}

bool touchAt(eng::GameObject& root, eng::Vec2 uiPos) {
  Touches touches;
  const int id = -1000;  // apart from the host's touch ids
  bool hit = hitTest(root, uiPos) != nullptr;
  beginTouch(root, touches, id, uiPos);
  endTouch(root, touches, id, uiPos, false);
  return hit;
}

// ---- the root ----

void Root::onUpdate() {
  eng::InputState& in = world().input();
  eng::GameObject& root = gameObject();
  const eng::Vec2 screen = in.screenSize;
  const std::vector<eng::Touch> current = in.touches;
  std::set<int> seen;
  for (const eng::Touch& t : current) {
    seen.insert(t.id);
    eng::Vec2 p = screenToUi(*this, t.position, screen);
    switch (t.phase) {
      case eng::TouchPhase::Began:
        beginTouch(root, touches_, t.id, p);
        break;
      case eng::TouchPhase::Moved:
      case eng::TouchPhase::Stationary:
        moveTouch(touches_, t.id, p);
        break;
      case eng::TouchPhase::Ended:
        moveTouch(touches_, t.id, p);
        endTouch(root, touches_, t.id, p, false);
        break;
    }
  }
  // A touch the host no longer reports (the window lost focus, say) is let go
  // without a click.
  std::vector<int> lost;
  for (auto& [id, st] : touches_)
    if (!seen.count(id)) lost.push_back(id);
  for (int id : lost) {
    auto it = touches_.find(id);
    if (it != touches_.end()) endTouch(root, touches_, id, it->second.last, true);
  }

  wheelAndKeys(in);

  // Typing goes to the focused input when it lies under this root.
  Input* f = focusedInput();
  if (f && (&f->gameObject() == &root || f->transform().isChildOf(&transform()))) {
    if (!in.textTyped.empty()) f->type(in.textTyped);
    if (in.backspacePressed) f->backspace();
    if (in.enterPressed) f->submit();
  }
}

void Root::wheelAndKeys(const eng::InputState& in) {
  eng::GameObject& root = gameObject();
  const eng::Vec2 screen = in.screenSize;
  if ((in.wheel.x != 0 || in.wheel.y != 0) && in.hasPointer) {
    eng::GameObject* hit = hitTest(root, screenToUi(*this, in.pointer, screen));
    if (ScrollPanel* sp = hit ? scrollerFor(*hit) : nullptr) {
      // Toward the user shows what lies further down; a horizontal panel takes
      // a sideways wheel, or the plain wheel when there is none.
      float steps = sp->vertical ? -in.wheel.y : (in.wheel.x != 0 ? in.wheel.x : -in.wheel.y);
      sp->wheelBy(steps);
    }
  }

  const int forward = in.keyPresses("down") + in.keyPresses("right");
  const int back = in.keyPresses("up") + in.keyPresses("left");
  if ((forward || back) && !focusedInput()) {
    // The panel the keys go to: one that asks for them and that a touch at its
    // centre would reach; the top-most when there are several.
    ScrollPanel* target = nullptr;
    walkRoot(root, [&](const Visit& v) {
      for (ScrollPanel* sp : v.obj->getComponents<ScrollPanel>()) {
        if (!sp->enabled() || !sp->arrowKeys) continue;
        eng::GameObject* hit = hitTest(root, v.pos);
        if (hit && (hit == v.obj || hit->transform().isChildOf(&v.obj->transform()))) target = sp;
      }
    });
    if (target) {
      int steps = target->vertical ? in.keyPresses("down") - in.keyPresses("up")
                                   : in.keyPresses("right") - in.keyPresses("left");
      if (steps) target->step(static_cast<float>(steps));
    }
  }

  for (int n = in.keyPresses("escape"); n > 0; --n) {
    Popup* top = topPopup(root);
    if (!top) break;
    top->dismiss();
  }
}

void Root::onDisable() {
  std::vector<int> ids;
  for (auto& [id, st] : touches_) ids.push_back(id);
  for (int id : ids) {
    auto it = touches_.find(id);
    if (it != touches_.end()) endTouch(gameObject(), touches_, id, it->second.last, true);
  }
  touches_.clear();
}

}  // namespace ui
