// The main scene as a person reads it, in each language at each of three
// window sizes, with the real fonts and the client's own fitting of label
// texts: no label's text overflows its box or falls under the legible size,
// every widget is inside the window, and the named pieces of the menu and the
// game view stay apart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/client/text.h"
#include "app/client/ui_draw.h"
#include "core/GameManager.h"
#include "core/LangManager.h"
#include "core/Profile.h"
#include "core/ViewManager.h"
#include "lobby/CharInfo.h"
#include "lobby/CharacterManager.h"
#include "lobby/Trigger_CharSelect.h"
#include "platform/engine/engine.h"
#include "platform/ui/ui.h"
#include "tests/support/game_fixture.h"
#include "tests/support/ui_layout.h"

namespace {

struct Language {
  eng::SystemLanguage device;
  const char* name;
  // A nickname of that language's script, of the length people choose.
  const char* nick;
};
const Language kLanguages[] = {{eng::SystemLanguage::English, "English", "Maverick_99"},
                               {eng::SystemLanguage::Korean, "Korean", "달리는고양이"},
                               {eng::SystemLanguage::Japanese, "Japanese", "はしるネコ"},
                               {eng::SystemLanguage::Spanish, "Spanish", "Peñasquito"},
                               {eng::SystemLanguage::Thai, "Thai", "แมวน้อยวิ่ง"}};
void PrintTo(const Language& l, std::ostream* os) {
  *os << l.name;
}
const eng::Vec2 kWindows[] = {{800, 600}, {1280, 720}, {1920, 1080}};

class Layout : public gamefixture::OfflineMainScene, public ::testing::WithParamInterface<Language> {
 protected:
  Layout() : OfflineMainScene("layout", 13, "LayoutTestKeyTxt", "layout-test-iv-1") {}
  static void SetUpTestSuite() {
    fonts_ = new client::Fonts;
    fonts_->open();
    layouts_ = new client::LayoutCache(*fonts_);
  }
  static void TearDownTestSuite() {
    delete layouts_;
    delete fonts_;
    layouts_ = nullptr;
    fonts_ = nullptr;
  }

  eng::GameObject& uiRoot() { return *world.find("UI"); }

  // Every widget drawn now lies inside the window, and every label's text, as
  // the client fits it, keeps inside its box at a legible size.
  void expectReadable(eng::Vec2 window, const std::string& where) {
    eng::GameObject& rootObject = uiRoot();
    const ui::Root& root = *rootObject.getComponent<ui::Root>();
    const float scale = ui::uiPixelScale(root, window);
    const ui::Rect screen = ui::Rect::centred({0, 0}, {window.x / scale, window.y / scale});
    for (const ui::DrawItem& item : ui::drawList(rootObject)) {
      const std::string name = item.widget->gameObject().name();
      ui::Rect r = item.clipped ? item.rect.intersect(item.clip) : item.rect;
      if (r.empty()) continue;
      ui::Rect inside = r.intersect(screen);
      EXPECT_TRUE(inside.size().x >= r.size().x - 0.5f && inside.size().y >= r.size().y - 0.5f)
          << name << " leaves the window " << where;
      auto* label = dynamic_cast<ui::Label*>(item.widget);
      if (!label || label->text().empty() || !label->drawColor().a) continue;
      client::LabelText t = client::labelText(*layouts_, *label, item, root, window);
      const float boxHeight = item.rect.size().y * scale;
      EXPECT_GE(t.layout->px, client::kLegiblePx) << name << " " << where;
      EXPECT_LE(t.layout->width, t.width + 0.5f)
          << name << " \"" << label->text() << "\" is wider than its box (" << t.layout->width
          << " pixels at " << t.layout->px << " in " << t.width << ") " << where;
      EXPECT_LE(t.layout->height, std::ceil(boxHeight) + 0.5f)
          << name << " \"" << label->text() << "\" is taller than its box " << where;
    }
  }

  void atWindow(eng::Vec2 window) {
    world.input().screenSize = window;
    step(2);  // the anchors and the alerts take their places
  }

  static client::Fonts* fonts_;
  static client::LayoutCache* layouts_;
};
client::Fonts* Layout::fonts_ = nullptr;
client::LayoutCache* Layout::layouts_ = nullptr;

// The longest texts the labels show: a full room on the rank board, the info
// line of a named channel, long alerts, a character with three skills, a
// weapon and a shield.
void fillWithLongTexts(GameManager& gm, const std::string& nick) {
  std::string board;
  for (int n = 1; n <= 16; ++n) {
    std::string text = n <= 3 ? "[B2EBF4]" + gamefixture::lang("complete")
                              : (n == 5 ? "[86E57F]" : "") + std::to_string(1000 + 17 * n) + "m";
    board += "[FFFFFF]#" + std::to_string(n) + ". " + text + " - " + nick + " (Lv." + std::to_string(80 + n) +
             ")\n";
  }
  gm.RankList->setText(board);
  gm.InfoText->setText("Ping: 999ms, 1.1 Ver, " + gamefixture::lang("Server8") + gamefixture::lang("Server") +
                       ", [ " + gamefixture::lang("public") + " ] " + gamefixture::lang("room") + " X");
  auto& vm = *ViewManager::VM.get();
  vm.AlertText->gameObject().getComponent<ui::Label>()->setText(nick + gamefixture::lang("Playerfinish"));
  vm.AlertText2->gameObject().getComponent<ui::Label>()->setText(nick + gamefixture::lang("endwait"));
  vm.InfoText->gameObject().getComponent<ui::Label>()->setText(nick + gamefixture::lang("gate7"));
  vm.CountText->gameObject().getComponent<ui::Label>()->setText("60");
  gm.GoldM->UL->setText("x 9999999");

  gamefixture::Stats strong;
  strong.hp = 5;
  strong.weapon = strong.shield = 1;
  strong.grade = 7;
  strong.skill1 = 14;
  strong.skill2 = 27;
  strong.skill3 = 40;
  std::vector<CharInfo*> cards = gamefixture::allOf<CharInfo>();
  ASSERT_FALSE(cards.empty());
  cards.front()->setting(gamefixture::makeCharacter(strong).toJson(), 1);
  gm.CM->Selecter->UL->setText(cards.front()->info);
}

TEST_P(Layout, EveryLabelFitsItsBoxAndTheNamedPiecesStayApartInEveryWindowSize) {
  world.device().language = GetParam().device;
  enterMainScene();
  if (HasFatalFailure()) return;
  auto& vm = *ViewManager::VM.get();
  gm->GoldM->gameObject().setActive(true);
  step();
  fillWithLongTexts(*gm, GetParam().nick);
  if (HasFatalFailure()) return;

  for (eng::Vec2 window : kWindows) {
    const std::string at = std::string("in ") + GetParam().name + " at " + std::to_string(int(window.x)) +
                           "x" + std::to_string(int(window.y));
    const float scale = ui::uiPixelScale(*uiRoot().getComponent<ui::Root>(), window);
    const eng::Vec2 room{window.x / scale, window.y / scale};

    vm.inGame();
    atWindow(window);
    expectReadable(window, "in the game view " + at);
    uilayout::expectApart(uilayout::viewRects(uiRoot(), uilayout::kGameView), uilayout::kGameView,
                          "game view " + at, room);

    vm.inMenu();
    atWindow(window);
    expectReadable(window, "in the menu " + at);
    uilayout::expectApart(uilayout::viewRects(uiRoot(), uilayout::kMenu), uilayout::kMenu, "menu " + at,
                          room);

    // Each popup and panel over the menu, one at a time.
    for (const char* panel :
         {"Myinfo", "NamePanel", "NickChangePanel", "ExitPanel", "ServerList", "ChannelPanel", "GradePanel",
          "SkillInfoPan", "Options", "NickName", "LoginPanel", "Loading"}) {
      eng::GameObject* p = world.findIncludingInactive(panel);
      ASSERT_NE(p, nullptr) << panel;
      std::vector<eng::GameObject*> opened;
      for (eng::GameObject* o = p; o;
           o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr)
        if (!o->activeSelf()) {
          o->setActive(true);
          opened.push_back(o);
        }
      atWindow(window);
      expectReadable(window, std::string("with ") + panel + " open " + at);
      for (eng::GameObject* o : opened) o->setActive(false);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, Layout, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<Language>& i) {
                           return std::string(i.param.name);
                         });

}  // namespace
