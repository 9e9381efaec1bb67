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
#include "tests/support/ui_layout.h"

namespace {

using uilayout::expectApart;
using uilayout::kGameView;
using uilayout::kMenu;
using uilayout::viewRects;

// Registers the scenes so that tests can load them by index: 0 is the boot scene, 1 the main
// scene. The tests then check the objects these scenes build as time runs.
class SceneTest : public coretest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    scene::registerAll();
  }
  // Searches inactive objects too, because the main scene keeps the game manager switched off
  // until the login. Returns null when the loaded scene has no such object.
  GameManager* gameManager() {
    auto* o = world.findIncludingInactive("GameManager");
    return o ? o->getComponent<GameManager>() : nullptr;
  }
};

TEST_F(SceneTest, BootSceneShowsTheLogoClosesTheConnectionAndLoadsTheMainScene) {
  // Two languages cover both branches of the logo choice: Korean takes logo1, Thai takes logo2.
  for (auto language : {eng::SystemLanguage::Korean, eng::SystemLanguage::Thai}) {
    world.device().language = language;
    // Set on each pass so that the check below proves the boot scene turned offline mode off.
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
    // These two runs bracket the delay: after 0.9 seconds the boot scene is still active, and 0.2
    // seconds later the main scene has replaced it.
    runSeconds(0.9f);
    EXPECT_EQ(world.activeScene(), 0);
    runSeconds(0.2f);
    EXPECT_EQ(world.activeScene(), 1);
  }
}

TEST_F(SceneTest, MainSceneWaitsForTheLoginAndThenRunsTheGameCore) {
  // Fixes the language that later checks rely on: LangType 2, and a Japanese text on the ad label.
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
  // A result of 0 means that the label begins with this text; what follows it is left open.
  EXPECT_EQ(gm->ADLabel->text().find("広告を見て"), 0u);
  EXPECT_TRUE(gm->ChanceButton->activeSelf()) << "an ad is ready and the menu is on";
  EXPECT_TRUE(errors.empty()) << errors.front();

  // A level-up pays its gold through the counter under the key icon.
  gm->addExp(70);
  runSeconds(4);
  EXPECT_EQ(gm->GoldM->UL->text(), "x " + std::to_string(gm->getGold()));
  EXPECT_GE(gm->getGold(), 24);
}

TEST_F(SceneTest, NothingImportantOverlapsInTheGameViewOrTheMenuAt1280x720) {
  world.loadSceneNow(1);
  step();
  auto& vm = *ViewManager::VM.get();
  vm.inGame();
  // The login normally switches the gold label on. Without this line it would be hidden and the
  // overlap check would miss it.
  gameManager()->GoldM->gameObject().setActive(true);
  step();  // the alerts take their places for the view
  expectApart(viewRects(*world.find("UI"), kGameView), kGameView, "game view");
  // The menu is measured only after its own switch and a step, so that the rectangles belong to
  // the panels it shows.
  vm.inMenu();
  step();
  expectApart(viewRects(*world.find("UI"), kMenu), kMenu, "menu");
}

}  // namespace
