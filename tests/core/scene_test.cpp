// The boot scene and the game core's objects of the main scene.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/Logo.h"
#include "core/Profile.h"
#include "core_fixture.h"
#include "match/player/Follow_Camera.h"
#include "match/player/HPManager.h"
#include "platform/input/joystick.h"
#include "platform/ui/ui.h"
#include "scene/scene.h"

namespace {

class SceneTest : public coretest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    scene::registerAll();
  }
  GameManager* gameManager() {
    auto* o = world.findIncludingInactive("GameManager");
    return o ? o->getComponent<GameManager>() : nullptr;
  }
};

TEST_F(SceneTest, BootSceneShowsTheLogoClosesTheConnectionAndLoadsTheMainScene) {
  for (auto language : {eng::SystemLanguage::Korean, eng::SystemLanguage::Thai}) {
    world.device().language = language;
    net::setOfflineMode(true);
    world.loadSceneNow(0);
    auto* logo = world.find("Logo");
    ASSERT_NE(logo, nullptr);
    step();
    EXPECT_EQ(logo->getComponent<ui::Sprite>()->sprite, language == eng::SystemLanguage::Korean
                                                            ? logo->getComponent<Logo>()->logo1
                                                            : logo->getComponent<Logo>()->logo2);
    EXPECT_FALSE(net::offlineMode());
    EXPECT_FALSE(net::connected());
    runSeconds(0.9f);
    EXPECT_EQ(world.activeScene(), 0);
    runSeconds(0.2f);
    EXPECT_EQ(world.activeScene(), 1);
  }
}

TEST_F(SceneTest, MainSceneWaitsForTheLoginAndThenRunsTheGameCore) {
  world.device().language = eng::SystemLanguage::Japanese;
  world.loadSceneNow(1);
  ASSERT_NE(gameManager(), nullptr);
  EXPECT_FALSE(gameManager()->gameObject().activeSelf()) << "inactive until the login";
  step();
  ASSERT_TRUE(LangManager::LM);
  EXPECT_EQ(*LangManager::LangType, 2);
  ASSERT_TRUE(ViewManager::VM);
  ASSERT_TRUE(SoundManager::SM);

  GameManager* gm = gameManager();
  ASSERT_NE(gm, nullptr);
  auto& vm = *ViewManager::VM.get();
  for (auto* ref : {&vm.Menu, &vm.Game, &vm.GamePad, &vm.Info}) EXPECT_TRUE(*ref);
  EXPECT_TRUE(vm.AlertText && vm.AlertText2 && vm.InfoText && vm.CountText && vm.GameTimeText);
  EXPECT_GE(vm.SS.size(), 9u);
  EXPECT_TRUE(gm->PM && gm->RankList && gm->KM && gm->GoldM && gm->ChatList && gm->SkillGrid &&
              gm->ItemGrid && gm->SkillGridPassive && gm->Gold2 && gm->LS && gm->InfoText &&
              gm->ChanceButton && gm->AS && gm->FC && gm->HM && gm->ADLabel);
  EXPECT_EQ(gm->AS.get(), SoundManager::SM->Music.get())
      << "one music source for the volume and the music choice";
  EXPECT_EQ(gm->FC->PM.get(), gm->PM.get());
  EXPECT_EQ(world.findWithTag("MainCamera"), &gm->FC->gameObject());
  EXPECT_EQ(gm->PM->name(), "PlayerManager");

  // The login: game manager, then the gold label.
  gm->gameObject().setActive(true);
  gm->GoldM->gameObject().setActive(true);
  vm.inMenu();
  runSeconds(5);
  EXPECT_EQ(GameManager::GM.get(), gm);
  EXPECT_EQ(gm->GoldM->UL->text(), "x 0");
  EXPECT_EQ(gm->LS->UL->text(), "Level.1");
  EXPECT_TRUE(gm->AS->isPlaying());
  EXPECT_EQ(gm->AS->clip, SoundManager::SM->MusicMenu) << "no local player: the menu music";
  EXPECT_EQ(gm->ADLabel->text().find("広告を見て"), 0u);
  EXPECT_TRUE(gm->ChanceButton->activeSelf()) << "an ad is ready and the menu is on";
  EXPECT_TRUE(errors.empty()) << errors.front();

  // A level-up pays its gold through the counter under the key icon.
  gm->addExp(70);
  runSeconds(4);
  EXPECT_EQ(gm->GoldM->UL->text(), "x " + std::to_string(gm->getGold()));
  EXPECT_GE(gm->getGold(), 24);
}

// The rectangles of the named objects of one view of the main scene, each with
// everything drawn under it; the joystick counts with the base it is drawn on
// (2.2 radii across), which is more than its touch area.
std::map<std::string, ui::Rect> viewRects(eng::World& world, const std::set<std::string>& names) {
  std::map<std::string, ui::Rect> out;
  for (const ui::DrawItem& item : ui::drawList(*world.find("UI"))) {
    // Content of a scroll panel shows only inside the panel.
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

void expectApart(const std::map<std::string, ui::Rect>& rects, const std::set<std::string>& names,
                 const char* view) {
  for (const auto& n : names) EXPECT_TRUE(rects.count(n)) << n << " is not drawn in the " << view;
  for (auto a = rects.begin(); a != rects.end(); ++a) {
    const ui::Rect screen = ui::Rect::centred({0, 0}, {1280, 720});
    EXPECT_EQ(a->second.intersect(screen).size(), a->second.size()) << a->first << " leaves the screen";
    for (auto b = std::next(a); b != rects.end(); ++b)
      EXPECT_TRUE(a->second.intersect(b->second).empty())
          << a->first << " overlaps " << b->first << " in the " << view;
  }
}

TEST_F(SceneTest, NothingImportantOverlapsInTheGameViewOrTheMenuAt1280x720) {
  world.loadSceneNow(1);
  step();
  auto& vm = *ViewManager::VM.get();
  // The chat list and its frame are one piece; the rank board's box is what
  // sixteen lines take. The alerts count in the game view, where they must
  // not hide the controls; over the menu they may cover a panel for their
  // seconds.
  const std::set<std::string> game = {"GoldLabel", "LevelBar",  "Hearts",     "PlayTime", "ChatGrid",
                                      "Joystick",  "ChatInput", "GiveUp",     "Open",     "InfoLine",
                                      "RankList",  "AlertText", "AlertText2", "InfoText"};
  vm.inGame();
  gameManager()->GoldM->gameObject().setActive(true);
  expectApart(viewRects(world, game), game, "game view");

  const std::set<std::string> menu = {
      "GoldLabel",      "LevelBar",      "ChatGrid",      "InfoLine",     "RankList",     "Open",
      "RosterButton",   "ProfileButton", "ChannelButton", "ServerButton", "QuitButton",   "StartButton",
      "ContinueButton", "StageAdButton", "CharList",      "PickButton",   "DeleteButton", "CharText"};
  vm.inMenu();
  expectApart(viewRects(world, menu), menu, "menu");
}

}  // namespace
