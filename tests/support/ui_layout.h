// Where the named pieces of a view of the main scene are drawn, for the
// layout tests: each name's rectangle with everything drawn under it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "platform/input/joystick.h"
#include "platform/ui/ui.h"

namespace uilayout {

// The rectangles of the named objects under a UI root, each with everything
// drawn under it; the joystick counts with the base it is drawn on (2.2 radii
// across), which is more than its touch area; content of a scroll panel only
// inside the panel.
inline std::map<std::string, ui::Rect> viewRects(eng::GameObject& uiRoot,
                                                 const std::set<std::string>& names) {
  std::map<std::string, ui::Rect> out;
  for (const ui::DrawItem& item : ui::drawList(uiRoot)) {
    ui::Rect r = item.clipped ? item.rect.intersect(item.clip) : item.rect;
    if (r.empty()) continue;
    if (auto* stick = dynamic_cast<input::Joystick*>(item.widget))
      r = ui::Rect::centred(r.centre(), {2.2f * stick->radius, 2.2f * stick->radius});
    for (eng::GameObject* o = &item.widget->gameObject(); o;
         o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr) {
      if (!names.count(o->name())) continue;
      auto [at, fresh] = out.emplace(o->name(), r);
      if (!fresh)
        at->second = {{std::min(at->second.min.x, r.min.x), std::min(at->second.min.y, r.min.y)},
                      {std::max(at->second.max.x, r.max.x), std::max(at->second.max.y, r.max.y)}};
      break;
    }
  }
  return out;
}

// Every name is drawn, inside the window (UI pixels centred on the root), and
// no two of them overlap.
inline void expectApart(const std::map<std::string, ui::Rect>& rects, const std::set<std::string>& names,
                        const std::string& view, eng::Vec2 window = {1280, 720}) {
  for (const auto& n : names) EXPECT_TRUE(rects.count(n)) << n << " is not drawn in the " << view;
  const ui::Rect screen = ui::Rect::centred({0, 0}, window);
  for (auto a = rects.begin(); a != rects.end(); ++a) {
    EXPECT_EQ(a->second.intersect(screen).size(), a->second.size()) << a->first << " leaves the screen";
    for (auto b = std::next(a); b != rects.end(); ++b)
      EXPECT_TRUE(a->second.intersect(b->second).empty())
          << a->first << " overlaps " << b->first << " in the " << view;
  }
}

// The named pieces of the game view and of the menu. The chat list and its
// frame are one piece; the rank board's box is what sixteen lines take. The
// alerts count in both views, where they must not hide the controls.
inline const std::set<std::string> kGameView = {
    "GoldLabel", "LevelBar", "Hearts",   "PlayTime", "ChatGrid",  "Joystick",   "ChatInput",
    "GiveUp",    "Open",     "InfoLine", "RankList", "AlertText", "AlertText2", "InfoText"};
inline const std::set<std::string> kMenu = {
    "GoldLabel",      "LevelBar",      "ChatGrid",      "InfoLine",     "RankList",     "Open",
    "RosterButton",   "ProfileButton", "ChannelButton", "ServerButton", "QuitButton",   "StartButton",
    "ContinueButton", "StageAdButton", "CharList",      "PickButton",   "DeleteButton", "CharText",
    "AlertText",      "AlertText2",    "InfoText"};

}  // namespace uilayout
