// The UI pass: every widget under the scene's UI roots, drawn in depth order
// (later siblings on top at equal depth) into a 2D batch in screen pixels.
//
// A root's virtual screen maps to the window the same way ui::screenToUi maps
// touches back, so what is drawn under a finger is what the finger presses.
// Widgets take their colour, alpha and size from their component; a scroll
// panel clips what lies under it.
#pragma once

#include <vector>

#include "app/client/batch2d.h"
#include "platform/engine/engine.h"

namespace ui {
class Root;
class Widget;
}  // namespace ui

namespace client {

class Atlas2D;
class LayoutCache;

// Screen pixels from UI units: screen = (x0 + ui.x * sx, y0 - ui.y * sy).
struct UiMapping {
  float x0 = 640, y0 = 360, sx = 1, sy = 1;
  eng::Vec2 toScreen(eng::Vec2 ui) const { return {x0 + ui.x * sx, y0 - ui.y * sy}; }
};
UiMapping uiMapping(const ui::Root& root, eng::Vec2 screenSize);

struct UiClip {
  float x0 = -1e9f, y0 = -1e9f, x1 = 1e9f, y1 = 1e9f;  // screen pixels
  bool none() const { return x0 <= -1e8f; }
};

struct WidgetEntry {
  const ui::Widget* widget;
  eng::Vec2 uiPos;    // centre, UI units (sum of local positions)
  eng::Vec2 scale;    // accumulated local scale
  UiClip clip;
  int order;          // place in the hierarchy walk
};

// The widgets of a root that are shown (active and enabled), sorted for drawing.
void collectWidgets(const ui::Root& root, const UiMapping& map, std::vector<WidgetEntry>& out);

class UiPainter {
 public:
  UiPainter(Atlas2D& atlas, LayoutCache& layouts) : atlas_(atlas), layouts_(layouts) {}
  // Draws every root; `time` blinks the caret, `pointer` (screen pixels, or
  // negative) marks the widget under the mouse or finger.
  void paint(const std::vector<ui::Root*>& roots, eng::Vec2 screenSize, const eng::InputState& input, double time,
             Batch2D& out);
  // A text block centred at a screen point (the ad screen uses it too).
  void text(Batch2D& out, std::string_view markup, float cx, float cy, float w, int px, eng::Color color,
            int align, bool wrap);
  // A text input had the focus in the last paint (typed text should go to it).
  bool inputFocused() const { return inputFocused_; }

 private:
  void paintWidget(const WidgetEntry& e, const UiMapping& map, const eng::GameObject* hot, bool pressed,
                   const eng::InputState& input, double time, Batch2D& out);
  Atlas2D& atlas_;
  LayoutCache& layouts_;
  std::vector<WidgetEntry> entries_;
  bool inputFocused_ = false;
};

}  // namespace client
