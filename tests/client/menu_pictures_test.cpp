// The game client's menu as a person uses it, tapped through the window: every
// popup opens over a dimmed menu and goes again under a tap on its close
// button, leaving the menu as it was; and after a delete the roster rests on a
// character. The pictures go to build/tests/client_menu_*.png.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "app/client/client_app.h"
#include "app/client/png_file.h"
#include "app/client/virtual_display.h"
#include "core/GameManager.h"
#include "lobby/CharInfo.h"
#include "lobby/CharacterManager.h"
#include "lobby/Trigger_CharSelect.h"
#include "platform/ui/ui.h"
#include "region_table.h"

namespace {

struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  bool read(const std::string& file) { return client::readPng(file, w, h, px); }
  // Mean brightness (0..255) of the pixels inside or outside a rectangle (pixels, top-left origin).
  double brightness(const ui::Rect& r, bool inside) const {
    double sum = 0;
    long n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (r.contains({x + 0.5f, y + 0.5f}) != inside) continue;
        const uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
        sum += (p[0] + p[1] + p[2]) / 3.0;
        ++n;
      }
    return n ? sum / n : 0;
  }
  // Mean difference per channel from another picture, inside a rectangle.
  double difference(const Picture& o, const ui::Rect& r) const {
    double sum = 0;
    long n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (!r.contains({x + 0.5f, y + 0.5f})) continue;
        size_t i = (static_cast<size_t>(y) * w + x) * 4;
        for (int c = 0; c < 3; ++c) sum += std::abs(px[i + c] - o.px[i + c]);
        n += 3;
      }
    return n ? sum / n : 0;
  }
};

// A popup: the control that opens it, and its close button.
struct PopupCase {
  const char* popup;
  const char* opener;
  const char* close;
};

TEST(ClientMenu, EveryPopupOpensOverTheMenuAndClosesUnderATapAndTheRosterRestsOnACharacterAfterADelete) {
  client::VirtualDisplay display;
  std::string err;
  ASSERT_TRUE(display.start(1280, 720, &err)) << err;
  // No room server to be had: the client plays single-player from its first second.
  clienttest::RegionTable regions("nowhere");

  const std::vector<PopupCase> popups = {
      {"Options", "Open", "Options/Close"},
      {"Myinfo", "ProfileButton", "Myinfo/Close"},
      {"ExitPanel", "QuitButton", "ExitPanel/No"},
      {"ServerList", "ServerButton", "ServerList/Close"},
      {"ChannelPanel", "ChannelButton", "ChannelPanel/Close"},
      {"GradePanel", "GradeButton", "GradePanel/Close"},
      {"SkillInfoPan", "SkillInfoArrow", "SkillInfoPan/Close"},
  };
  const std::string dir = std::string(MAZE_BINARY_DIR) + "/tests/";
  auto frameAt = [](double t) { return std::lround(t * 60); };
  auto file = [&](const std::string& what) { return dir + "client_menu_" + what + ".png"; };

  // The script: the first start's nickname popup first, then each popup in turn.
  client::ClientOptions o;
  o.hidden = true;
  o.randomSeed = 5;
  o.dataDir = dir + "client_menu_data";
  std::filesystem::remove_all(o.dataDir);
  std::string script = "at 1.9 tap NickName/Close";
  o.shots.push_back({frameAt(1.8), file("nickname_open")});
  o.shots.push_back({frameAt(2.3), file("nickname_closed")});
  struct Shot {
    long before, open, closed;
  };
  std::vector<Shot> shots;
  double t = 3.0;  // after the ad button has come, before the race start is called
  for (const PopupCase& p : popups) {
    script += eng::cat("; at ", t, " tap ", p.opener, "; at ", t + 0.4, " tap ", p.close);
    shots.push_back({frameAt(t - 0.05), frameAt(t + 0.3), frameAt(t + 0.75)});
    o.shots.push_back({shots.back().before, file(std::string(p.popup) + "_before")});
    o.shots.push_back({shots.back().open, file(std::string(p.popup) + "_open")});
    o.shots.push_back({shots.back().closed, file(std::string(p.popup) + "_closed")});
    t += 0.8;
  }
  // Two draws (the gold is given once the game manager is up), then a delete
  // of the second one (two presses).
  const double draw = t;
  script += eng::cat("; at ", draw, " tap PickButton; at ", draw + 1.7, " tap PickButton; at ", draw + 3.5,
                     " tap DeleteButton; at ", draw + 3.7, " tap DeleteButton");
  o.shots.push_back({frameAt(draw + 3.4), file("roster_drawn")});
  o.frames = frameAt(draw + 5.2);
  o.screenshot = file("roster_after_delete");
  o.script = script;

  // What the world says at the pictures' frames.
  std::map<long, std::map<std::string, ui::Rect>> shown;  // frame -> shown popups' screen rectangles
  std::string selectedAtEnd, cardInFrameAtEnd;
  o.afterFrame = [&](eng::World& w, long frame) {
    if (frame == frameAt(2.4) && GameManager::GM) GameManager::GM->addGold(300);
    eng::GameObject* root = w.find("UI");
    if (!root) return;
    auto& now = shown[frame];
    for (ui::Popup* p : root->getComponentsInChildren<ui::Popup>()) {
      ui::Rect r = ui::uiRect(p->gameObject(), p->size);
      const ui::Root& fit = *root->getComponent<ui::Root>();
      eng::Vec2 a = ui::uiToScreen(fit, {r.min.x, r.max.y}, w.input().screenSize);
      eng::Vec2 b = ui::uiToScreen(fit, {r.max.x, r.min.y}, w.input().screenSize);
      now[p->gameObject().name()] = ui::Rect{a, b};
    }
    if (frame == o.frames && GameManager::GM && GameManager::GM->CM) {
      CharacterManager& cm = *GameManager::GM->CM;
      selectedAtEnd = cm.CurrentChar;
      int slot = cm.Selecter ? cm.Selecter->CurruntSlot : -1;
      if (slot >= 1 && cm.tran)
        if (auto* card = cm.tran->transform().child(slot - 1)->gameObject().getComponent<CharInfo>())
          cardInFrameAtEnd = card->charstring;
    }
  };
  client::ClientResult r = client::runClient(o);
  ASSERT_EQ(r.exitCode, 0) << r.error;
  EXPECT_EQ(r.glErrors, 0);
  std::cout << "pictures: " << dir << "client_menu_*.png\n";

  Picture open, closed;
  ASSERT_TRUE(open.read(file("nickname_open")));
  ASSERT_TRUE(closed.read(file("nickname_closed")));
  ASSERT_TRUE(shown[frameAt(1.8)].count("NickName")) << "the first start asks for a nickname";
  EXPECT_FALSE(shown[frameAt(2.3)].count("NickName"));
  const ui::Rect nick = shown[frameAt(1.8)]["NickName"];
  EXPECT_LT(open.brightness(nick, false), 0.8 * closed.brightness(nick, false)) << "the menu is dimmed";

  for (size_t i = 0; i < popups.size(); ++i) {
    const PopupCase& p = popups[i];
    SCOPED_TRACE(p.popup);
    Picture before, opened, after;
    ASSERT_TRUE(before.read(file(std::string(p.popup) + "_before")));
    ASSERT_TRUE(opened.read(file(std::string(p.popup) + "_open")));
    ASSERT_TRUE(after.read(file(std::string(p.popup) + "_closed")));
    EXPECT_TRUE(shown[shots[i].before].empty()) << "a popup was left open before this one";
    ASSERT_TRUE(shown[shots[i].open].count(p.popup)) << p.opener << " did not open it";
    EXPECT_EQ(shown[shots[i].open].size(), 1u);
    EXPECT_TRUE(shown[shots[i].closed].empty()) << p.close << " did not close it";
    const ui::Rect panel = shown[shots[i].open][p.popup];
    const ui::Rect all{{0, 0}, {static_cast<float>(before.w), static_cast<float>(before.h)}};
    EXPECT_LT(opened.brightness(panel, false), 0.8 * before.brightness(panel, false)) << "the menu is dimmed";
    EXPECT_GT(opened.difference(before, panel), 10) << "the panel is drawn where it opened";
    EXPECT_LT(after.difference(before, all), 3) << "closed, the menu is as it was";
  }

  EXPECT_NE(selectedAtEnd, "none") << "after the delete the frame rests on a character";
  EXPECT_EQ(cardInFrameAtEnd, selectedAtEnd);
}

}  // namespace
