/*
 * Turns UI roots into rectangles, meshes and text pieces in a 2D batch, in screen pixels. paint
 * walks the draw list of a root in order and hands its items to paintItem, which sets the batch's
 * clip, picks a branch by the widget's type and draws. Text goes through the layout cache to
 * obtain lines and then through draw, which places the pieces with pictures from the atlas. The
 * clip is shared state of the batch: what paintItem leaves set also applies to the meshes that
 * paint adds right after that widget.
 */
#include "app/client/ui_draw.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/client/atlas.h"
#include "app/client/text.h"
#include "platform/input/joystick.h"
#include "platform/ui/ui.h"

namespace client {

namespace {

// Scales the colour channels but leaves alpha alone; the clamp keeps a factor above 1 within
// range.
eng::Color shade(eng::Color c, float f) {
  return {std::clamp(c.r * f, 0.0f, 1.0f), std::clamp(c.g * f, 0.0f, 1.0f), std::clamp(c.b * f, 0.0f, 1.0f),
          c.a};
}

// UI pixels between a label's text and the sides of the picture it sits on.
constexpr float kLabelMargin = 6;

// The pixel size of a text of a UI font size: the UI's scale, but never below
// the smallest legible size.
int labelPixels(float fontSize, float scale) {
  long px = std::lround(fontSize * scale);
  // Clamped while still a long, before narrowing to int. A font size of 20 at scale 0.4 gives 8,
  // which is raised to kLegiblePx, 11.
  return static_cast<int>(std::clamp<long>(px, kLegiblePx, 256));
}

// A rectangle in screen pixels with x, y as its top left corner and y growing downwards.
struct ScreenRect {
  float x, y, w, h;
};
ScreenRect toScreen(const ui::Root& root, const ui::Rect& r, eng::Vec2 screen) {
  // UI y grows upwards and screen y downwards, so the top left corner on screen is made of min.x
  // and max.y; taking min.y here would give a negative height.
  eng::Vec2 a = ui::uiToScreen(root, {r.min.x, r.max.y}, screen);
  eng::Vec2 b = ui::uiToScreen(root, {r.max.x, r.min.y}, screen);
  return {a.x, a.y, b.x - a.x, b.y - a.y};
}

}  // namespace

// The result points at the layout the cache returned and does not own it, so draw it at once
// rather than keep it across a clear() of the cache.
LabelText labelText(LayoutCache& layouts, const ui::Label& label, const ui::DrawItem& item,
                    const ui::Root& root, eng::Vec2 screen) {
  ScreenRect r = toScreen(root, item.rect, screen);
  float scale = ui::uiPixelScale(root, screen);
  // The drawn height over the label's own height is the scale the widget has been given. A label
  // 40 high drawn 60 high at a UI scale of 2 gets 1.5 * 2 = 3. A label of no height falls back to
  // the plain UI scale.
  float textScale = label.size.y > 0 ? (item.rect.size().y / label.size.y) * scale : scale;
  // On a button's or a panel's own picture the text keeps off its edges.
  float margin = label.gameObject().getComponent<ui::Sprite>() ? kLabelMargin * scale : 0;
  // Margins can be wider than a small box; the floor of one pixel keeps the width positive.
  float width = std::max(1.0f, r.w - 2 * margin);
  std::string_view shown = label.text();
  // shown is a view and may point into this string after the block below ends, so the string must
  // outlive that block. The next call on the same thread that replaces line breaks overwrites it.
  thread_local std::string one;
  if (label.singleLine && shown.find('\n') != std::string::npos) {
    one = label.text();
    std::replace(one.begin(), one.end(), '\n', ' ');
    shown = one;
  }
  // A UTF-8 code point takes at most four bytes, so a quarter of the byte limit, 4096 characters,
  // cannot exceed 16384 bytes.
  if (shown.size() > kMaxUiTextBytes) shown = ui::firstChars(shown, kMaxUiTextBytes / 4);
  // The width is rounded down so that a fitted line stays inside the box, the height up so that a
  // fraction of a pixel does not force a smaller size.
  const TextLayout& lay =
      layouts.fit(shown, labelPixels(label.fontSize, textScale), kLegiblePx,
                  static_cast<int>(std::floor(width)), static_cast<int>(std::ceil(r.h)), !label.singleLine);
  return {&lay, width};
}

int UiPainter::text(Batch2D& out, std::string_view markup, float cx, float cy, float w, int px,
                    eng::Color color, int align, bool wrap, eng::Color outline) {
  if (markup.empty() || px < 4) return 0;
  px = std::min(px, 256);
  // Texts from other players (chat lines, names) are drawn cut past any sensible length.
  if (markup.size() > kMaxUiTextBytes) markup = ui::firstChars(markup, kMaxUiTextBytes / 4);
  // A wrap width of 0 means no wrapping; boxes narrower than 8 pixels are treated that way too.
  int wrapWidth = wrap && w >= 8 ? static_cast<int>(w) : 0;
  const TextLayout& lay = layouts_.get(markup, px, wrapWidth);
  draw(out, lay, cx, cy, w, color, align, outline);
  return lay.height;
}

void UiPainter::draw(Batch2D& out, const TextLayout& lay, float cx, float cy, float w, eng::Color color,
                     int align, eng::Color outline, int firstLine) {
  const int px = lay.px;
  int lineH = Fonts::lineHeight(px), base = Fonts::baseline(px);
  float top = std::round(cy - (lay.height - firstLine * lineH) * 0.5f) - firstLine * lineH;
  const int o = outline.a > 0.001f ? outlinePixels(px) : 0;
  // The outline's alpha is multiplied by the text's, so both fade together.
  eng::Color oc{outline.r, outline.g, outline.b, outline.a * color.a};
  // The outlines of every piece first, so that no outline covers a letter.
  for (int pass = o > 0 ? 0 : 1; pass < 2; ++pass) {
    for (const TextPiece& p : lay.pieces) {
      if (p.line < firstLine) continue;
      const AtlasRect* rp = atlas_.text(p.face, p.text, px, pass == 0 ? o : 0);
      if (!rp) continue;
      AtlasRect r = *rp;
      int lw = p.line < static_cast<int>(lay.lineWidths.size()) ? lay.lineWidths[p.line] : lay.width;
      float left = align < 0 ? cx - w * 0.5f : align > 0 ? cx + w * 0.5f - lw : cx - lw * 0.5f;
      // Subtracting the picture's ascent puts pieces of different faces in a line on one baseline.
      float x = std::round(left + p.x), y = top + p.line * lineH + (base - r.ascent);
      if (pass == 0) {
        out.rect(x - o, y, static_cast<float>(r.width), static_cast<float>(r.height), r, oc);
        continue;
      }
      eng::Color col = p.baseColor ? color : eng::Color{p.color.r, p.color.g, p.color.b, p.color.a * color.a};
      out.rect(x, y, static_cast<float>(r.width), static_cast<float>(r.height), r, col);
    }
  }
}

void UiPainter::paint(const std::vector<ui::Root*>& roots, const std::vector<UiMeshItem>& uiMeshes,
                      eng::Vec2 screen, double time, Batch2D& out) {
  for (ui::Root* root : roots) {
    // This root's meshes, by the object they hang under.
    anchors_.clear();
    std::vector<uint32_t> loose;
    // Sorts the indices of this root's meshes by anchor. Those without one go to loose and are
    // drawn first, beneath the root's widgets.
    for (size_t k = 0; k < uiMeshes.size(); ++k) {
      if (uiMeshes[k].root != root) continue;
      const eng::GameObject* a = uiMeshes[k].anchor;
      if (!a) {
        loose.push_back(static_cast<uint32_t>(k));
        continue;
      }
      auto it = std::find_if(anchors_.begin(), anchors_.end(), [a](const auto& e) { return e.first == a; });
      if (it == anchors_.end()) {
        anchors_.push_back({a, {}});
        // push_back may move the vector's storage, so the iterator is taken afresh.
        it = anchors_.end() - 1;
      }
      it->second.push_back(static_cast<uint32_t>(k));
    }
    out.setClip(0, 0, -1, -1);
    out.addMeshes(loose);
    for (const ui::DrawItem& item : ui::drawList(root->gameObject())) {
      paintItem(item, *root, screen, time, out);
      const eng::GameObject* obj = &item.widget->gameObject();
      auto it =
          std::find_if(anchors_.begin(), anchors_.end(), [obj](const auto& e) { return e.first == obj; });
      if (it != anchors_.end()) {
        out.addMeshes(it->second);
        // Removed once drawn, so that what is left after the loop is just the meshes whose widget
        // was not in the draw list.
        anchors_.erase(it);
      }
    }
    // Meshes whose widgets drew nothing this frame still show, on top.
    out.setClip(0, 0, -1, -1);
    for (const auto& [a, list] : anchors_) out.addMeshes(list);
  }
  out.setClip(0, 0, -1, -1);
}

void UiPainter::paintItem(const ui::DrawItem& item, const ui::Root& root, eng::Vec2 screen, double time,
                          Batch2D& out) {
  const ui::Widget& w = *item.widget;
  // The clip is set before the early return for transparent widgets, because the caller still adds
  // this widget's meshes under it. A size of 0 hides everything, while -1 turns clipping off.
  if (item.clipped) {
    if (item.clip.empty()) {
      out.setClip(0, 0, 0, 0);  // nothing of it shows, nor of what hangs under it
      return;
    }
    ScreenRect c = toScreen(root, item.clip, screen);
    // Rounded outwards so that partly covered pixels stay in: an extent from 10.4 to 20.2 becomes
    // 10 to 21, a width of 11.
    int x0 = static_cast<int>(std::floor(c.x)), y0 = static_cast<int>(std::floor(c.y));
    out.setClip(x0, y0, static_cast<int>(std::ceil(c.x + c.w)) - x0,
                static_cast<int>(std::ceil(c.y + c.h)) - y0);
  } else {
    out.setClip(0, 0, -1, -1);
  }
  eng::Color col = w.drawColor();
  if (col.a <= 0.001f) return;
  ScreenRect r = toScreen(root, item.rect, screen);
  float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
  float scale = ui::uiPixelScale(root, screen);
  // The text scale follows the widget's own scale (size already carries it).
  float textScale = w.size.y > 0 ? (item.rect.size().y / w.size.y) * scale : scale;
  const eng::GameObject& obj = w.gameObject();

  if (auto* label = dynamic_cast<const ui::Label*>(&w)) {
    if (label->text().empty()) return;
    int align = label->align == ui::Label::Align::Left ? -1 : label->align == ui::Label::Align::Right ? 1 : 0;
    LabelText t = labelText(layouts_, *label, item, root, screen);
    draw(out, *t.layout, cx, cy, t.width, col, align, label->outline);
    return;
  }
  if (auto* sprite = dynamic_cast<const ui::Sprite*>(&w)) {
    const AtlasRect& pic = atlas_.sprite(sprite->sprite.empty() ? "ui:box" : sprite->sprite);
    if (auto* b = obj.getComponent<ui::Button>(); b && b->enabled() && b->pressed()) col = shade(col, 0.78f);
    // std::clamp would pass a NaN through, so a fill that is not finite counts as full.
    float fill = std::isfinite(sprite->fill) ? std::clamp(sprite->fill, 0.0f, 1.0f) : 1.0f;
    bool panel = sprite->sprite.empty() || spriteIsPanel(sprite->sprite);
    // Only a full panel is drawn in nine slices, with its border kept at UI scale; a partial fill
    // shows a part of the plain picture, either radially or from the left.
    if (fill >= 0.999f && panel)
      out.nineSlice(r.x, r.y, r.w, r.h, pic, kPanelBorder, kPanelBorder * scale, col);
    else if (fill >= 0.999f)
      out.rect(r.x, r.y, r.w, r.h, pic, col);
    else if (sprite->radialFill)
      out.radial(r.x, r.y, r.w, r.h, pic, col, fill);
    else
      out.rectPart(r.x, r.y, r.w, r.h, pic, col, 0, fill, 0, 1);
    return;
  }
  if (auto* slider = dynamic_cast<const ui::Slider*>(&w)) {
    float v = std::clamp(slider->value(), 0.0f, 1.0f);
    const AtlasRect& pic = atlas_.sprite("ui:rounded");
    float th = std::max(4.0f, r.h * 0.3f), ty = cy - th / 2;
    out.nineSlice(r.x, ty, r.w, th, pic, 28, th / 2, eng::Color{0.1f, 0.1f, 0.14f, 0.75f * col.a});
    // The filled part is never narrower than the bar is thick, which leaves room for both rounded
    // ends even at value 0.
    out.nineSlice(r.x, ty, std::max(th, r.w * v), th, pic, 28, th / 2, col);
    float kd = std::max(th * 1.8f, r.h * 0.9f);
    out.rect(r.x + r.w * v - kd / 2, cy - kd / 2, kd, kd, atlas_.sprite("ui:knob"),
             eng::Color{1, 1, 1, col.a});
    return;
  }
  if (auto* list = dynamic_cast<const ui::TextList*>(&w)) {
    int px = labelPixels(list->fontSize, textScale);
    // Only the list's own box shows lines (within any clip it already has).
    int bx = static_cast<int>(r.x), by = static_cast<int>(r.y);
    if (item.clipped) {
      ScreenRect c = toScreen(root, item.clip.intersect(item.rect), screen);
      out.setClip(static_cast<int>(c.x), static_cast<int>(c.y), static_cast<int>(c.w), static_cast<int>(c.h));
    } else {
      out.setClip(bx, by, static_cast<int>(r.w), static_cast<int>(r.h));
    }
    float bottom = r.y + r.h;
    const auto& lines = list->lines();
    // Whole lines only: of an entry that does not fit above the newer ones,
    // the last of its lines that fit.
    const int lineH = Fonts::lineHeight(px);
    // Goes from the last entry upwards, with bottom as the lower edge of the space still free.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
      std::string_view line = *it;
      if (line.size() > kMaxUiTextBytes) line = ui::firstChars(line, kMaxUiTextBytes / 4);
      const TextLayout& lay = layouts_.get(line, px, static_cast<int>(r.w));
      // An entry whose layout has no lines still takes up one.
      int count = std::max(1, static_cast<int>(lay.lineWidths.size()));
      int room = static_cast<int>((bottom - r.y + 0.5f) / lineH);
      if (room <= 0) break;
      int first = std::max(0, count - room);
      float h = static_cast<float>((count - first) * lineH);
      draw(out, lay, cx, bottom - h / 2, r.w, col, -1, list->outline, first);
      bottom -= h;
      if (first > 0) break;
    }
    return;
  }
  if (auto* in = dynamic_cast<const ui::Input*>(&w)) {
    // A field of its own unless the object has a picture; the text unless a
    // Label on the object shows it.
    if (!obj.getComponent<ui::Sprite>())
      out.nineSlice(r.x, r.y, r.w, r.h, atlas_.sprite("ui:rounded"), 28, std::min(r.h / 2, 10 * scale), col);
    const ui::Label* label = obj.getComponent<ui::Label>();
    // A Label on the object sets the size here, so that the caret is measured at the label's font
    // size.
    int px = std::max(6, static_cast<int>(std::lround((label ? label->fontSize : in->fontSize) * textScale)));
    float pad = 10 * scale;
    eng::Color tc{0.12f, 0.12f, 0.16f, col.a};
    int tw = in->text.empty() ? 0 : layouts_.get(in->text, px, 0).width;
    float room = r.w - 2 * pad;
    // With 260 pixels of text in a room of 200 the shift is 60, and the caret below moves by the
    // same amount.
    float shift = tw > room ? tw - room : 0;  // long texts keep their end in view
    if (!label && !in->text.empty()) {
      out.setClip(static_cast<int>(r.x + pad / 2), static_cast<int>(r.y), static_cast<int>(r.w - pad),
                  static_cast<int>(r.h));
      // The box passed is exactly as wide as the text and centred tw / 2 past the wanted start, so
      // the text begins there.
      text(out, in->text, r.x + pad - shift + tw / 2.0f, cy, static_cast<float>(tw), px, tc, -1, false);
    }
    // The caret shows for the first 0.55 of each whole unit of time.
    if (in->focused() && std::fmod(time, 1.0) < 0.55) {
      float caretX = label ? cx + tw / 2.0f + 2 : r.x + pad - shift + tw + 2;
      if (label && label->align == ui::Label::Align::Left) caretX = r.x + tw + 2;
      eng::Color cc = label ? label->drawColor() : tc;
      out.rect(caretX, cy - px * 0.6f, std::max(1.0f, 2 * scale), px * 1.2f, atlas_.sprite("ui:white"), cc);
    }
    return;
  }
  if (auto* stick = dynamic_cast<const input::Joystick*>(&w)) {
    float rad = stick->radius * textScale;
    // The base follows the widget's box but is at least 2.2 radii across: a radius of 50 gives 110
    // or more.
    float base = std::max(rad * 2.2f, std::min(r.w, r.h));
    out.rect(cx - base / 2, cy - base / 2, base, base, atlas_.sprite("ui:circle"),
             eng::Color{0, 0, 0, 0.22f * col.a});
    out.rect(cx - base / 2, cy - base / 2, base, base, atlas_.sprite("ui:ring"),
             eng::Color{1, 1, 1, 0.55f * col.a});
    eng::Vec2 k = stick->knobOffset();
    float kd = base * 0.42f;
    // The knob's offset has y upwards, hence the minus.
    float kx = cx + k.x * textScale, ky = cy - k.y * textScale;
    eng::Color kc = col;
    kc.a *= stick->held() ? 0.95f : 0.75f;
    out.rect(kx - kd / 2, ky - kd / 2, kd, kd, atlas_.sprite("ui:knob"), kc);
    return;
  }
  if (dynamic_cast<const ui::Popup*>(&w)) {
    // The backdrop covers the whole window, letterbox included.
    out.setClip(0, 0, -1, -1);
    out.rect(0, 0, screen.x, screen.y, atlas_.sprite("ui:white"), col);
    return;
  }
  // Buttons, grids, scroll panels and plain widgets draw nothing themselves.
}

}  // namespace client
