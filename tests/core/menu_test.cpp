// The menu's panels in the main scene: the profile screen, the rename for
// gold with its cost label, the panel handlers; and the small scene helpers.
#include <string>

#include "core/Logo.h"
#include "core/MenuPanels.h"
#include "lobby/LoginManager.h"
#include "match/player/AnimatorHooks.h"
#include "match/player/SceneScripts.h"
#include "tests/lobby/lobby_fixture.h"

namespace {

using lobbytest::kGuest;
using store::SecurePrefs;

// Tests the menu's panels in the main scene and, with a second fixture, a few small components in
// a bare world. The Menu tests write values to the secure store under the guest's keys, bring the
// scene up with start(), then call gm's handlers or click the scene's own buttons and read the
// labels. Panels read the store when they are shown, so a test closes and opens one again to see a
// change. The Scripts tests own their world and advance it frame by frame through step.
class Menu : public lobbytest::MenuTest {
 protected:
  // The guest name stands directly before the suffix, with no separator, so a stored value has to
  // use the same form to be found.
  std::string key(const std::string& suffix) { return std::string(kGuest) + suffix; }
  MyInfo& profile() { return *gm->Myinfo->getComponent<MyInfo>(); }
  // The search includes inactive objects because the panel may be hidden. The result is used
  // without a null check, so the scene must be up first.
  eng::GameObject& namePanel() { return *world.findIncludingInactive("NamePanel"); }
  ui::Label& costLabel() {
    // Looks for a direct path under the panel; a renamed Cost object would make this dereference
    // null.
    return *namePanel().transform().find("Cost")->gameObject().getComponent<ui::Label>();
  }
};

TEST_F(Menu, TheProfileScreenShowsLevelClearsAndBestTimesWhenOpened) {
  SecurePrefs::SetInt(key("StageClear5"), 3);
  SecurePrefs::SetInt(key("StageClear7"), 12);
  SecurePrefs::SetInt(key("MazeClear"), 2);
  // 9999 is shown as a time, while 10000 on the next line is shown as a dash, the same as a stage
  // with no stored time.
  SecurePrefs::SetInt(key("StageTime5"), 9999);
  SecurePrefs::SetInt(key("StageTime6"), 10000);
  SecurePrefs::SetInt(key("MazeTime"), 431);
  SecurePrefs::SetInt(key("Lv"), 21);
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_FALSE(gm->Myinfo->activeSelf());
  gm->LoadMyinfo();
  ASSERT_TRUE(gm->Myinfo->activeSelf());
  MyInfo& my = profile();
  EXPECT_EQ(my.L->text(), "Level.21\n" + text("infolevel1") + "\n+1%");
  EXPECT_EQ(my.Level->text(), "21");
  EXPECT_EQ(my.Name->text(), kGuest);
  EXPECT_EQ(my.C1->text(), "3" + text("count"));
  // StageClear6 was not written, and a missing count reads as 0.
  EXPECT_EQ(my.C2->text(), "0" + text("count"));
  EXPECT_EQ(my.C3->text(), "12" + text("count"));
  EXPECT_EQ(my.C4->text(), "2" + text("count"));
  EXPECT_EQ(my.CT1->text(), "9999" + text("sec"));
  EXPECT_EQ(my.CT2->text(), "-");
  EXPECT_EQ(my.CT3->text(), "-") << "never cleared";
  EXPECT_EQ(my.CT4->text(), "431" + text("sec"));

  // Shown again, it reads the store again.
  gm->CloseMyinfo();
  EXPECT_FALSE(gm->Myinfo->activeSelf());
  // Written while the panel is closed, so the new time can appear only if opening it reads the
  // store again.
  SecurePrefs::SetInt(key("StageTime6"), 88);
  gm->LoadMyinfo();
  EXPECT_EQ(my.CT2->text(), "88" + text("sec"));
}

TEST_F(Menu, TheBonusPercentageFollowsTheLevel) {
  // Each level above the first adds 0.05: level 4 gives 3 x 0.05 = 0.15 and level 21 gives 20 x
  // 0.05 = 1, printed without trailing zeros.
  for (auto [level, percent] : {std::pair{1, "0"}, {2, "0.05"}, {4, "0.15"}, {21, "1"}}) {
    SecurePrefs::SetInt(key("Lv"), level);
    ASSERT_NO_FATAL_FAILURE(start());
    gm->LoadMyinfo();
    const std::string& l = profile().L->text();
    // Cuts from the last plus sign, so the wording before the percentage does not matter.
    EXPECT_EQ(l.substr(l.rfind('+')), std::string("+") + percent + "%") << level;
  }
}

TEST_F(Menu, EachRenameCostsThreeHundredMoreAndTheCostLabelFollows) {
  ASSERT_NO_FATAL_FAILURE(start());
  gm->LoadMyinfo();
  namePanel().setActive(true);
  // The price is 300 times the rename count, and a count that was never stored works as 1.
  EXPECT_EQ(costLabel().text(), "x300");
  setGold(2000);
  gm->NickChange("First");
  EXPECT_EQ(gold(), 1700);
  EXPECT_EQ(SecurePrefs::GetString(key("Nick"), "none"), "First");
  EXPECT_EQ(*PrefsManager::PlayerName, "First");
  EXPECT_TRUE(alerted("First"));
  EXPECT_EQ(costLabel().text(), "x300") << "until the panel is shown again";
  namePanel().setActive(false);
  namePanel().setActive(true);
  EXPECT_EQ(costLabel().text(), "x600");
  gm->NickChange("Second name");
  EXPECT_EQ(gold(), 1100) << "a space inside is fine";
  // The third rename costs 900 (1100 - 900 = 200) although the label still reads x600: the charge
  // follows the stored count, not the label.
  gm->NickChange("Third");
  EXPECT_EQ(gold(), 200);
  // Three renames on top of the starting 1, so the next one costs 4 x 300 = 1200.
  EXPECT_EQ(SecurePrefs::GetInt(key("NickCount"), 0), 4);

  // Not enough gold for the fourth (1200), then a leading blank.
  gm->NickChange("Fourth");
  EXPECT_TRUE(alerted(text("menu_needmoney")));
  EXPECT_EQ(*PrefsManager::PlayerName, "Third");
  setGold(5000);
  // "" and "none" would be stored as no nickname at all.
  for (const char* bad : {" Fifth", "   ", "", "none"}) {
    // Emptied each round, so an alert left by the previous name cannot satisfy the check.
    ViewManager::VM->AlertText->Q.clear();
    gm->NickChange(bad);
    EXPECT_TRUE(alerted("NickName Error")) << bad;
  }
  // A refused name takes no gold, leaves the count alone and keeps the old nickname.
  EXPECT_EQ(gold(), 5000);
  EXPECT_EQ(SecurePrefs::GetInt(key("NickCount"), 0), 4);
  EXPECT_EQ(SecurePrefs::GetString(key("Nick"), "none"), "Third");
}

TEST_F(Menu, TheRenamePanelIsReachedFromTheProfileAndTakesItsInput) {
  ASSERT_NO_FATAL_FAILURE(start());
  // Exactly the first price: a balance equal to the cost is enough and leaves 0.
  setGold(300);
  gm->LoadMyinfo();
  eng::Transform* rename = gm->Myinfo->transform().find("Rename");
  ASSERT_NE(rename, nullptr);
  // Clicks the scene's button and does not call the handler, so the wiring between them is tested
  // as well.
  rename->gameObject().getComponent<ui::Button>()->click();
  ASSERT_TRUE(namePanel().activeSelf());
  auto* field = namePanel().getComponentInChildren<ui::Input>();
  ASSERT_NE(field, nullptr);
  // The OK click has to pick up this text itself; nothing is passed to it here.
  field->text = "Typed";
  namePanel().transform().find("OK")->gameObject().getComponent<ui::Button>()->click();
  EXPECT_EQ(*PrefsManager::PlayerName, "Typed");
  EXPECT_EQ(gold(), 0);
  namePanel().transform().find("Close")->gameObject().getComponent<ui::Button>()->click();
  EXPECT_FALSE(namePanel().activeSelf());
}

TEST_F(Menu, PanelHandlersShowAndHideTheirPanels) {
  ASSERT_NO_FATAL_FAILURE(start());
  // Each panel with its opening and closing handler, called by name as its
  // buttons call them.
  struct Pair {
    const char* open;
    const char* close;
    // A reference to the manager's own field, so the loop follows whatever panel the scene put
    // there.
    eng::Ref<eng::GameObject>& panel;
  };
  const Pair pairs[] = {{"OpenChannelPanel", "CloseChannelPanel", gm->ChannelPanel},
                        {"OpenGradePanel", "CloseGradePanel", gm->GradePanel},
                        {"OpenExit", "CloseExit", gm->ExitPanel},
                        {"LoadMyinfo", "CloseMyinfo", gm->Myinfo}};
  for (const auto& p : pairs) {
    eng::GameObject& panel = *p.panel;
    // A panel must start hidden, or the check after the opening call would prove nothing.
    EXPECT_FALSE(panel.activeSelf()) << panel.name();
    ASSERT_TRUE(gm->call(p.open)) << p.open;
    EXPECT_TRUE(panel.activeSelf()) << panel.name();
    ASSERT_TRUE(gm->call(p.close)) << p.close;
    EXPECT_FALSE(panel.activeSelf()) << panel.name();
  }
  // The menu's quit button asks first.
  eng::GameObject* quit = world.findIncludingInactive("QuitButton");
  ASSERT_NE(quit, nullptr);
  quit->getComponent<ui::Button>()->click();
  EXPECT_TRUE(gm->ExitPanel->activeSelf());
  // Opening the exit panel must not yet ask the device to quit.
  EXPECT_FALSE(world.device().quitRequested);
}

TEST_F(Menu, TheLoginIdlerSurvivesRestartsOnce) {
  ASSERT_NO_FATAL_FAILURE(start());
  eng::GameObject* idler = world.find("LoginManager");
  ASSERT_NE(idler, nullptr);
  // The Ref turns false once its object is destroyed, so it can be tested after the reloads, where
  // a raw pointer could dangle.
  eng::Ref<eng::GameObject> kept(idler);
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NO_FATAL_FAILURE(start());
  EXPECT_TRUE(kept) << "it survives the scene's loads";
  int count = 0;
  // A copy can still be listed among the roots while its removal is pending, so those marked for
  // destruction are not counted.
  for (eng::GameObject* root : world.roots())
    if (root->getComponent<LoginManager>() && !root->destroyRequested()) ++count;
  EXPECT_EQ(count, 1) << "the copies made by later loads remove themselves";
  EXPECT_TRUE(kept->getComponent<LoginManager>()->notlogin);
}

TEST_F(Menu, TheRestartHookDropsTheConnectionAndLoadsTheMainScene) {
  ASSERT_NO_FATAL_FAILURE(start());
  // Taken before the step, because the reload destroys this manager; gm must not be used through
  // the old pointer afterwards.
  eng::Ref<GameManager> old(gm);
  world.createObject("Restart")->addComponent<RRR>();
  step();
  EXPECT_FALSE(net::offlineMode());
  EXPECT_FALSE(old) << "the scene was loaded again";
  EXPECT_EQ(world.activeScene(), 1);
}

// ---- small components ----

class Scripts : public ::testing::Test {
 protected:
  eng::World world{eng::WorldConfig{"scripts", 0.02f, 1.0f / 3, 3, false}};
  // Declared after world and therefore destroyed before it, so the scope does not outlive the
  // world it refers to.
  eng::World::Scope scope{world};
  void step(int n = 1) {
    // One frame is 0.02 s, so fifty steps make one second.
    for (int i = 0; i < n; ++i) world.frame(0.02f);
  }
};

TEST_F(Scripts, PlatformObjectsStayOnlyOnTheirPhone) {
  struct Case {
    eng::Platform platform;
    bool iphoneicon;
    bool kept;
  };
  // The flag picks the phone: false keeps the object on Android, true on the iPhone, and on the
  // desktop it goes either way.
  const Case cases[] = {{eng::Platform::Android, false, true}, {eng::Platform::Android, true, false},
                        {eng::Platform::IPhone, true, true},   {eng::Platform::IPhone, false, false},
                        {eng::Platform::Desktop, true, false}, {eng::Platform::Desktop, false, false}};
  for (const auto& k : cases) {
    world.device().platform = k.platform;
    auto* o = world.createObject("Icon");
    o->addComponent<IPhonDelete>()->iphoneicon = k.iphoneicon;
    // The object may be gone after the step, so only the Ref is looked at from here on.
    eng::Ref<eng::GameObject> ref(o);
    step();
    EXPECT_EQ(static_cast<bool>(ref), k.kept) << static_cast<int>(k.platform) << " " << k.iphoneicon;
  }
}

TEST_F(Scripts, AnInputsLabelIsKeptToOneLine) {
  auto* o = world.createObject("Input");
  auto* label = o->addComponent<ui::Label>();
  o->addComponent<UI_Input>();
  step();
  EXPECT_TRUE(label->singleLine);
}

TEST_F(Scripts, StateHooksClearTheirFlagWhenTheStateIsLeft) {
  auto controller = std::make_shared<eng::AnimatorController>();
  // Each state lasts 0.4 s, which is 20 frames of this fixture's step.
  controller->states.push_back({"Hit", "Hit", 0.4f, {std::make_shared<AnimateHasExit>()}});
  controller->states.push_back({"Select", "Select", 0.4f, {std::make_shared<Ani_select>()}});
  auto* animator = world.createObject("Model")->addComponent<eng::Animator>();
  animator->controller = controller;

  animator->setBool("Hit", true);
  step(5);
  EXPECT_EQ(animator->currentState(), "Hit");
  animator->setBool("Hit", true);  // hit again while the hit plays
  // 5 + 10 frames make 0.3 s, still inside the state. The next ten reach 0.5 s, past its end, and
  // the repeated hit has not kept the flag set.
  step(10);
  EXPECT_TRUE(animator->getBool("Hit"));
  step(10);
  EXPECT_FALSE(animator->getBool("Hit")) << "cleared when the state was left";
  EXPECT_EQ(animator->currentState(), "");

  animator->setBool("Select", true);
  // 25 frames, or 0.5 s, cover the whole 0.4 s state and its exit.
  step(25);
  EXPECT_FALSE(animator->getBool("Select"));
  EXPECT_EQ(animator->currentState(), "") << "played once";
}

TEST_F(Scripts, TheDrawEffectRemovesItselfWhenItsAnimationEnds) {
  // Done before the effect is instantiated by its path, since this fixture registers nothing
  // itself.
  scene::registerAll();
  auto* effect = world.instantiate("UI/Pickga", nullptr);
  ASSERT_NE(effect, nullptr);
  eng::Ref<eng::GameObject> ref(effect);
  // Still there after 60 frames (1.2 s) and gone after 80 (1.6 s), so the removal falls between
  // the two.
  step(60);
  EXPECT_TRUE(ref);
  step(20);
  EXPECT_FALSE(ref);

  auto* o = world.createObject("Effect");
  o->addComponent<Comb>();
  // Calls the removal directly, without an animation to trigger it; the object is gone after the
  // next step.
  o->addComponent<Pickga>()->Destro();
  eng::Ref<eng::GameObject> other(o);
  step();
  EXPECT_FALSE(other);
}

}  // namespace
