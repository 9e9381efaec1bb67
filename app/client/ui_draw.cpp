#include "app/client/ui_draw.h"

#include <algorithm>
#include <cmath>

#include "app/client/atlas.h"
#include "app/client/text.h"
#include "platform/input/joystick.h"
#include "platform/ui/ui.h"

namespace client {

namespace {

eng::Color withAlpha(eng::Color c, float alpha) {
  c.a *= std::clamp(alpha, 0.0f, 1.0f);
  return c;
}
eng::Color shade(eng::Color c, float f) {
  return {std::clamp(c.r * f, 0.0f, 1.0f), std::clamp(c.g * f, 0.0f, 1.0f), std::clamp(c.b * f, 0.0f, 1.0f), c.a};
}

void walk(const eng::GameObject& obj, eng::Vec2 pos, eng::Vec2 scale, UiClip clip, const UiMapping& map,
          std::vector<WidgetEntry>& out, int& order) {
  for (const auto& cp : obj.components()) {
    auto* w = dynamic_cast<const ui::Widget*>(cp.get());
    if (w && w->enabled()) out.push_back({w, pos, scale, clip, order++});
  }
  // A scroll panel clips its children to its own rectangle.
  if (auto* sp = obj.getComponent<ui::ScrollPanel>(); sp && sp->enabled()) {
    eng::Vec2 c = map.toScreen(pos);
    float hw = sp->size.x * map.sx * scale.x * 0.5f, hh = sp->size.y * map.sy * scale.y * 0.5f;
    clip.x0 = std::max(clip.x0, c.x - hw);
    clip.x1 = std::min(clip.x1, c.x + hw);
    clip.y0 = std::max(clip.y0, c.y - hh);
    clip.y1 = std::min(clip.y1, c.y + hh);
  }
  for (const eng::Transform* ch : obj.transform().children()) {
    const eng::GameObject& child = ch->gameObject();
    if (!child.activeSelf() || child.destroyRequested()) continue;
    eng::Vec3 lp = ch->localPosition(), ls = ch->localScale();
    walk(child, pos + eng::Vec2{lp.x, lp.y}, {scale.x * ls.x, scale.y * ls.y}, clip, map, out, order);
  }
}

}  // namespace

UiMapping uiMapping(const ui::Root& root, eng::Vec2 screen) {
  UiMapping m;
  eng::Vec2 a = ui::screenToUi(root, {0, 0}, screen);
  eng::Vec2 b = ui::screenToUi(root, screen, screen);
  float du = b.x - a.x, dv = a.y - b.y;
  if (std::fabs(du) < 1e-6f || std::fabs(dv) < 1e-6f || !std::isfinite(du) || !std::isfinite(dv)) {
    // Fall back to fitting the virtual screen's height.
    m.sy = m.sx = screen.y / std::max(1.0f, root.virtualSize.y);
    m.x0 = screen.x / 2;
    m.y0 = screen.y / 2;
    return m;
  }
  m.sx = screen.x / du;
  m.sy = screen.y / dv;
  m.x0 = -a.x * m.sx;
  m.y0 = a.y * m.sy;
  return m;
}

void collectWidgets(const ui::Root& root, const UiMapping& map, std::vector<WidgetEntry>& out) {
  out.clear();
  const eng::GameObject& obj = root.gameObject();
  int order = 0;
  eng::Vec3 ls = obj.transform().localScale();
  (void)ls;
  walk(obj, {0, 0}, {1, 1}, UiClip{}, map, out, order);
  std::stable_sort(out.begin(), out.end(),
                   [](const WidgetEntry& a, const WidgetEntry& b) { return a.widget->depth < b.widget->depth; });
}

void UiPainter::text(Batch2D& out, std::string_view markup, float cx, float cy, float w, int px, eng::Color color,
                     int align, bool wrap) {
  if (markup.empty() || px < 4) return;
  px = std::min(px, 256);
  int wrapWidth = wrap && w >= 8 ? static_cast<int>(w) : 0;
  const TextLayout& lay = layouts_.get(markup, px, wrapWidth);
  float top = std::round(cy - lay.height * 0.5f);
  int lineH = Fonts::lineHeight(px), base = Fonts::baseline(px);
  for (const TextPiece& p : lay.pieces) {
    const AtlasRect* rp = atlas_.text(p.face, p.text, px);
    if (!rp) continue;
    AtlasRect r = *rp;
    int lw = p.line < static_cast<int>(lay.lineWidths.size()) ? lay.lineWidths[p.line] : lay.width;
    float left = align < 0 ? cx - w * 0.5f : align > 0 ? cx + w * 0.5f - lw : cx - lw * 0.5f;
    float x = std::round(left + p.x), y = top + p.line * lineH + (base - r.ascent);
    eng::Color col = p.baseColor ? color : eng::Color{p.color.r, p.color.g, p.color.b, p.color.a * color.a};
    out.rect(x, y, static_cast<float>(r.width), static_cast<float>(r.height), r, col);
  }
}

void UiPainter::paint(const std::vector<ui::Root*>& roots, eng::Vec2 screen, const eng::InputState& input,
                      double time, Batch2D& out) {
  eng::Vec2 pointer{-1, -1};
  bool pressed = false;
  for (const eng::Touch& t : input.touches) {
    pointer = t.position;
    pressed = t.phase != eng::TouchPhase::Ended;
    break;
  }
  inputFocused_ = false;
  for (ui::Root* root : roots) {
    UiMapping map = uiMapping(*root, screen);
    const eng::GameObject* hot = nullptr;
    if (pointer.x >= 0) hot = ui::hitTest(root->gameObject(), ui::screenToUi(*root, pointer, screen));
    collectWidgets(*root, map, entries_);
    for (const WidgetEntry& e : entries_) paintWidget(e, map, hot, pressed, input, time, out);
  }
  out.setClip(0, 0, -1, -1);
}

void UiPainter::paintWidget(const WidgetEntry& e, const UiMapping& map, const eng::GameObject* hot, bool pressed,
                            const eng::InputState& input, double time, Batch2D& out) {
  const ui::Widget& w = *e.widget;
  if (e.clip.none()) {
    out.setClip(0, 0, -1, -1);
  } else {
    int x0 = static_cast<int>(std::floor(e.clip.x0)), y0 = static_cast<int>(std::floor(e.clip.y0));
    int x1 = static_cast<int>(std::ceil(e.clip.x1)), y1 = static_cast<int>(std::ceil(e.clip.y1));
    out.setClip(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
  }
  eng::Vec2 c = map.toScreen(e.uiPos);
  float width = w.size.x * map.sx * std::fabs(e.scale.x), height = w.size.y * map.sy * std::fabs(e.scale.y);
  float x = c.x - width / 2, y = c.y - height / 2;
  eng::Color col = withAlpha(w.color, w.alpha);
  if (col.a <= 0.001f) return;
  float textScale = map.sy * std::fabs(e.scale.y);

  if (auto* label = dynamic_cast<const ui::Label*>(&w)) {
    int px = static_cast<int>(std::lround(label->fontSize * textScale));
    int align = label->align == ui::Label::Align::Left ? -1 : label->align == ui::Label::Align::Right ? 1 : 0;
    text(out, label->text(), c.x, c.y, width, px, col, align, !label->singleLine);
    return;
  }
  if (auto* sprite = dynamic_cast<const ui::Sprite*>(&w)) {
    const AtlasRect& r = atlas_.sprite(sprite->sprite.empty() ? "ui:box" : sprite->sprite);
    float fill = std::clamp(sprite->fill, 0.0f, 1.0f);
    if (fill >= 0.999f) out.rect(x, y, width, height, r, col);
    else if (sprite->radialFill) out.radial(x, y, width, height, r, col, fill);
    else out.rectPart(x, y, width, height, r, col, 0, fill, 0, 1);
    return;
  }
  if (auto* button = dynamic_cast<const ui::Button*>(&w)) {
    // A button with a picture of its own is that picture; otherwise a rounded box.
    if (button->gameObject().getComponent<ui::Sprite>()) return;
    bool isHot = hot == &button->gameObject();
    eng::Color bc = isHot ? shade(col, pressed ? 0.8f : 1.12f) : col;
    const AtlasRect& r = atlas_.sprite("ui:rounded");
    out.nineSlice(x + 2, y + 4, width, height, atlas_.sprite("ui:rounded"), 28, std::min(height / 2, 14 * map.sy),
                  eng::Color{0, 0, 0, 0.25f * col.a});
    out.nineSlice(x, y, width, height, r, 28, std::min(height / 2, 14 * map.sy), bc);
    return;
  }
  if (auto* slider = dynamic_cast<const ui::Slider*>(&w)) {
    float v = std::clamp(slider->value(), 0.0f, 1.0f);
    const AtlasRect& r = atlas_.sprite("ui:rounded");
    float th = std::max(4.0f, height * 0.3f), ty = c.y - th / 2;
    out.nineSlice(x, ty, width, th, r, 28, th / 2, eng::Color{0.1f, 0.1f, 0.14f, 0.75f * col.a});
    out.nineSlice(x, ty, std::max(th, width * v), th, r, 28, th / 2, col);
    float kd = std::max(th * 1.8f, height * 0.9f);
    out.rect(x + width * v - kd / 2, c.y - kd / 2, kd, kd, atlas_.sprite("ui:knob"),
             eng::Color{1, 1, 1, col.a});
    return;
  }
  if (auto* list = dynamic_cast<const ui::TextList*>(&w)) {
    int px = std::max(6, static_cast<int>(std::lround(20 * textScale)));
    int lineH = Fonts::lineHeight(px);
    int saveX = 0;
    (void)saveX;
    out.setClip(static_cast<int>(std::max(x, e.clip.x0)), static_cast<int>(std::max(y, e.clip.y0)),
                static_cast<int>(std::min(x + width, e.clip.x1) - std::max(x, e.clip.x0)),
                static_cast<int>(std::min(y + height, e.clip.y1) - std::max(y, e.clip.y0)));
    // The newest line sits at the bottom; older ones go up until the box is full.
    float bottom = y + height;
    const auto& lines = list->lines();
    for (auto it = lines.rbegin(); it != lines.rend() && bottom > y; ++it) {
      const TextLayout& lay = layouts_.get(*it, px, static_cast<int>(width));
      float h = static_cast<float>(std::max(lay.height, lineH));
      text(out, *it, c.x, bottom - h / 2, width, px, col, -1, true);
      bottom -= h;
    }
    return;
  }
  if (auto* in = dynamic_cast<const ui::Input*>(&w)) {
    if (in->focused) inputFocused_ = true;
    const AtlasRect& r = atlas_.sprite("ui:rounded");
    out.nineSlice(x, y, width, height, r, 28, std::min(height / 2, 10 * map.sy), col);
    int px = std::max(6, static_cast<int>(std::lround(std::min(24.0f, w.size.y * 0.6f) * textScale)));
    float pad = 10 * map.sx;
    eng::Color tc{0.12f, 0.12f, 0.16f, col.a};
    int tw = 0;
    if (!in->text.empty()) {
      const TextLayout& lay = layouts_.get(in->text, px, 0);
      tw = lay.width;
    }
    // Long texts scroll so that the end (where typing happens) stays in view.
    float room = width - 2 * pad;
    float shift = tw > room ? tw - room : 0;
    out.setClip(static_cast<int>(x + pad / 2), static_cast<int>(y), static_cast<int>(width - pad), static_cast<int>(height));
    if (!in->text.empty()) text(out, in->text, x + pad - shift + tw / 2.0f, c.y, static_cast<float>(tw), px, tc, -1, false);
    if (in->focused && std::fmod(time, 1.0) < 0.55) {
      const AtlasRect& white = atlas_.sprite("ui:white");
      float cx = x + pad - shift + tw + 2;
      out.rect(cx, c.y - px * 0.6f, std::max(1.0f, 2 * map.sx), px * 1.2f, white, tc);
    }
    (void)input;
    return;
  }
  if (auto* stick = dynamic_cast<const input::Joystick*>(&w)) {
    float rad = stick->radius * map.sy * std::fabs(e.scale.y);
    float base = std::max(rad * 2.3f, std::min(width, height));
    out.rect(c.x - base / 2, c.y - base / 2, base, base, atlas_.sprite("ui:circle"), eng::Color{0, 0, 0, 0.22f * col.a});
    out.rect(c.x - base / 2, c.y - base / 2, base, base, atlas_.sprite("ui:ring"), eng::Color{1, 1, 1, 0.55f * col.a});
    eng::Vec2 a = stick->axis();
    float kd = base * 0.42f;
    float kx = c.x + a.x * rad, ky = c.y - a.y * rad;
    out.rect(kx - kd / 2, ky - kd / 2, kd, kd, atlas_.sprite("ui:knob"), withAlpha(col, stick->held() ? 0.95f : 0.75f));
    return;
  }
  // Grids, scroll panels and plain widgets draw nothing themselves.
}

}  // namespace client
