// The UI pass: every widget under the scene's UI roots, in the order and at the
// rectangles that ui::drawList gives (the order touches are routed in), drawn
// into a 2D batch in screen pixels.
//
// What each widget shows follows the contract in platform/ui/ui.h. On top of
// it the client shows a pressed button's picture a little darker, so that a
// press can be seen.
#pragma once

#include <string_view>
#include <vector>

#include "app/client/batch2d.h"
#include "app/client/scene_walk.h"
#include "platform/engine/engine.h"

namespace ui {
class Label;
class Root;
struct DrawItem;
}  // namespace ui

namespace client {

class Atlas2D;
class LayoutCache;
struct TextLayout;

// Longer texts are drawn cut (they can only come from a misbehaving peer).
constexpr size_t kMaxUiTextBytes = 16384;

// How a label's text is drawn: the laid-out text fitted to its box (see
// LayoutCache::fit) at the window's scale, and the width it is aligned in (the
// box less a margin when the label sits on a picture of its own, a button's).
struct LabelText {
  const TextLayout* layout;
  float width;  // screen pixels
};
LabelText labelText(LayoutCache& layouts, const ui::Label& label, const ui::DrawItem& item,
                    const ui::Root& root, eng::Vec2 screenSize);

class UiPainter {
 public:
  UiPainter(Atlas2D& atlas, LayoutCache& layouts) : atlas_(atlas), layouts_(layouts) {}
  // Draws every root in order; `time` blinks the caret. A root's meshes
  // (uiMeshes) go in right after the widget they hang under.
  void paint(const std::vector<ui::Root*>& roots, const std::vector<UiMeshItem>& uiMeshes,
             eng::Vec2 screenSize, double time, Batch2D& out);
  // A text block centred at a screen point: align -1 left, 0 centre, 1 right
  // within width w; wrapped to w when wrap is set; outlined when the outline
  // colour has any alpha. Returns the block's height.
  int text(Batch2D& out, std::string_view markup, float cx, float cy, float w, int px, eng::Color color,
           int align, bool wrap, eng::Color outline = {0, 0, 0, 0});
  // A laid-out text block, placed as text() places it; from its line
  // firstLine on (the block then is that much shorter).
  void draw(Batch2D& out, const TextLayout& lay, float cx, float cy, float w, eng::Color color, int align,
            eng::Color outline, int firstLine = 0);

 private:
  void paintItem(const ui::DrawItem& item, const ui::Root& root, eng::Vec2 screen, double time, Batch2D& out);
  Atlas2D& atlas_;
  LayoutCache& layouts_;
  std::vector<std::pair<const eng::GameObject*, std::vector<uint32_t>>> anchors_;
};

}  // namespace client
