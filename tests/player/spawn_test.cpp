// The game manager's start handlers: free start, paid respawn, stage start.
#include "match/maze/MazeManager.h"
#include "tests/player/player_fixture.h"

namespace {

using playertest::alerts;
using playertest::contains;
using playertest::makeCharacter;
using playertest::OfflineGame;

// Calls the game manager's start handlers in an offline game and checks what each costs, where it
// places the player and what it hands over. Every test starts with seven known gate points and a
// plain selected character; a test then sets the gold, the surcharge or the gate, runs a handler
// and lets one step pass before it looks at the player. The handlers share the gold and the
// surcharge kept in the game manager, so the order of respawns inside a test decides the expected
// numbers.
class PlayerSpawning : public OfflineGame {
 protected:
  void SetUp() override {
    OfflineGame::SetUp();
    ASSERT_TRUE(gm->MM);
    // Each gate gets its own x, y and z, so a start at the wrong gate shows in the position: index
    // 2 gives {12, 0.25, 60} and index 4 gives {14, 0.25, 100}.
    for (int g = 0; g < 7; ++g) gm->MM->GatePoint[g] = {10.0f + g, 0.25f, 20.0f * (g + 1)};
    select(makeCharacter({}));
  }
  // The handlers read the selected character as JSON text, so a test can swap it between two
  // starts without a new game.
  void select(const character& c) { gm->CM->CurrentChar = c.toJson(); }
  // The local player made by the last handler, after its start.
  Player_Controller* made() {
    // The step comes first because the tests look at the player only after its start has run; the
    // result is null when the handler made no player.
    step();
    return gm->PlayerTransform.get();
  }
  // A respawn, then the player's object goes as a death's clean-up does.
  int paidRespawn() {
    // Returns the gold that this one respawn took, so a refused or free respawn gives 0.
    const int before = gm->getGold();
    gm->StartButtonSave();
    // A refused respawn leaves nothing to destroy. The step after it completes the removal, so the
    // next call's made() can't return the old player.
    if (Player_Controller* pc = made()) eng::destroy(&pc->gameObject());
    step();
    return before - gm->getGold();
  }
  // A start handler, called by name as the menu's buttons and the stage ad call it.
  void press(const char* handler) { ASSERT_TRUE(gm->call(handler)) << handler; }
  std::vector<std::string> alertTexts() { return alerts(*ViewManager::VM->AlertText); }
  std::string text(const char* key) { return LangManager::LM->getLang(key); }
};

TEST_F(PlayerSpawning, RespawnCostsThreeGoldMoreEachTimeUpToTen) {
  // The nine respawns cost 3+4+5+6+7+8+9+10+10 = 62, so 100 gold is enough and no respawn is
  // refused for lack of money.
  gm->addGold(100);
  std::vector<int> costs;
  for (int i = 0; i < 9; ++i) costs.push_back(paidRespawn());
  EXPECT_EQ(costs, (std::vector<int>{3, 4, 5, 6, 7, 8, 9, 10, 10}));
  // The cost is 3 plus the surcharge. The surcharge stops at 7, which is why the eighth and the
  // ninth respawn both cost 10.
  EXPECT_EQ(gm->addsavegold, 7);
}

TEST_F(PlayerSpawning, RespawnWithExactlyTheCostIsPaidAndOneGoldShortIsRefused) {
  // A surcharge of 2 makes the cost 5, so 4 gold is one short. The refusal must leave both the
  // gold and the surcharge as they were.
  gm->addsavegold = 2;
  gm->addGold(4);
  gm->StartButtonSave();
  EXPECT_FALSE(made());
  EXPECT_TRUE(contains(alertTexts(), text("menu_needmoney")));
  EXPECT_EQ(gm->getGold(), 4);
  EXPECT_EQ(gm->addsavegold, 2);

  // The fifth gold piece makes the amount exact: the respawn is paid down to 0, and only now does
  // the surcharge go from 2 to 3.
  gm->addGold(1);
  gm->StartButtonSave();
  EXPECT_TRUE(made());
  EXPECT_EQ(gm->getGold(), 0);
  EXPECT_EQ(gm->addsavegold, 3);
}

TEST_F(PlayerSpawning, FreeStartSkillInAnySlotWaivesTheCostAndKeepsTheSurcharge) {
  gm->addsavegold = 4;
  // Skill 29 in the third slot is what waives the cost here. There is no gold at all, so a respawn
  // that still asked for 7 would be refused.
  select(makeCharacter({.skill1 = 5, .skill2 = 7, .skill3 = 29}));
  EXPECT_EQ(paidRespawn(), 0);
  EXPECT_EQ(gm->getGold(), 0);
  EXPECT_EQ(gm->addsavegold, 4);

  select(makeCharacter({}));
  // The plain character pays 3 + 4 = 7, which shows that the surcharge belongs to the game and not
  // to the character that raised it.
  gm->addGold(20);
  EXPECT_EQ(paidRespawn(), 7) << "another character pays the surcharge reached so far";
}

TEST_F(PlayerSpawning, NoHandlerStartsWithoutASelectedCharacter) {
  gm->CM->CurrentChar = "none";
  // With 50 gold in hand a refusal can't come from the price, only from the missing character.
  gm->addGold(50);
  for (const char* handler : {"EndSButton", "StartButtonSave", "StartButtonStage"}) {
    press(handler);
    EXPECT_FALSE(made());
  }
  EXPECT_EQ(gm->getGold(), 50);
  EXPECT_TRUE(contains(alertTexts(), text("select_char")));
  EXPECT_TRUE(playertest::players().empty());
  EXPECT_FALSE(ViewManager::VM->Game->activeSelf());
}

// Runs each handler with a gate set beforehand; -1 stands for no gate passed, and gate n of the
// names has index n - 1. The stage start ignores the gate: it is set to 5, yet the player must
// stand at gate 3's point, one further in z and at height 0.5, which is {12, 0.5, 61}.
TEST_F(PlayerSpawning, StartPositionsFollowTheHandlerAndTheLastGate) {
  // How far a falling player gets in its first two steps.
  constexpr float kFirstSteps =
      3 * Player_Controller::kGravity * playertest::kStep * playertest::kStep + 1e-4f;
  const auto& gp = gm->MM->GatePoint;
  gm->addGold(100);
  // The time stored at the last gate. Only the rows for the respawn expect it back as play time;
  // the other handlers start from 0.
  gm->MM->waypointtime = 42.5f;
  struct Case {
    const char* name;
    const char* handler;
    int gate;
    eng::Vec3 at;  // y < 0: the free start's random place
    float playtime;
  };
  const std::vector<Case> cases = {
      {"free start, no gate", "EndSButton", -1, {0, -1, 0}, 0},
      {"free start at gate 3's point", "EndSButton", 2, gp[2], 0},
      {"respawn, no gate", "StartButtonSave", -1, {2.5f, 0.1f, -3.5f}, 42.5f},
      {"respawn at gate 5's point", "StartButtonSave", 4, gp[4], 42.5f},
      {"stage start beyond gate 3, whatever the gate",
       "StartButtonStage",
       5,
       {gp[2].x, 0.5f, gp[2].z + 1},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The player of the previous row has to be gone before the next handler runs, or made() could
    // hand back the old one.
    if (gm->PlayerTransform) eng::destroy(&gm->PlayerTransform->gameObject());
    step();
    gm->gate = c.gate;
    press(c.handler);
    Player_Controller* pc = made();
    ASSERT_NE(pc, nullptr);
    // The player has fallen for its first steps since it was placed.
    const eng::Vec3 p = pc->transform().position();
    // The random place has a fixed height of 0.1; only its x and z are drawn, so they are checked
    // against a range below.
    const float y = c.at.y < 0 ? 0.1f : c.at.y;
    EXPECT_LE(p.y, y);
    EXPECT_GT(p.y, y - kFirstSteps);
    if (c.at.y < 0) {
      EXPECT_GE(p.x, 0.7f);
      EXPECT_LE(p.x, 4.3f);
      EXPECT_GE(p.z, -5.3f);
      EXPECT_LE(p.z, -0.7f);
    } else {
      // Exact comparison works here because falling changes only y.
      EXPECT_EQ(p.x, c.at.x);
      EXPECT_EQ(p.z, c.at.z);
    }
    EXPECT_EQ(pc->transform().rotation(), eng::Quat{});
    EXPECT_NEAR(pc->Playtime, c.playtime, 0.05f) << "only the respawn carries the play time of the last gate";
    EXPECT_EQ(gm->gate, c.gate) << "no handler changes the gate";
  }
}

TEST_F(PlayerSpawning, TheMenusStartButtonsStartAndRespawn) {
  gm->addGold(10);
  // Clicking the real menu buttons also tests their wiring to the handlers, which the tests that
  // call a handler by name don't cover.
  world.find("StartButton")->getComponent<ui::Button>()->click();
  eng::Ref<Player_Controller> first = made();
  ASSERT_TRUE(first);
  EXPECT_EQ(gm->getGold(), 10) << "the free start";
  eng::destroy(&first->gameObject());
  step();
  ViewManager::VM->inMenu();
  world.find("ContinueButton")->getComponent<ui::Button>()->click();
  EXPECT_TRUE(made());
  EXPECT_EQ(gm->getGold(), 7) << "the paid respawn";
}

TEST_F(PlayerSpawning, FreeAndStageStartsReplaceTheStandingPlayerObject) {
  for (const char* handler : {"EndSButton", "StartButtonStage"}) {
    gm->EndSButton();
    // A reference empties when its object is destroyed, so it can be asked later whether the first
    // player is gone; a plain pointer could not.
    eng::Ref<Player_Controller> first = made();
    ASSERT_TRUE(first);
    press(handler);
    Player_Controller* second = made();
    EXPECT_FALSE(first);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(playertest::players(), std::vector<Player_Controller*>{second});
  }
}

TEST_F(PlayerSpawning, AStartSendsNameRecordAndLevelAndOpensTheGameView) {
  // One object in each of the three button grids: the start has to clear the two skill grids and
  // leave the item grid alone.
  eng::Ref<eng::GameObject> active = world.createObject("skill", &gm->SkillGrid->transform());
  eng::Ref<eng::GameObject> passive = world.createObject("passive", &gm->SkillGridPassive->transform());
  eng::Ref<eng::GameObject> item = world.createObject("item", &gm->ItemGrid->transform());
  gm->ChanceButton->setActive(true);
  gm->addExp(75);  // level 2
  const character ch = makeCharacter({.hp = 3, .grade = 2, .skill1 = 4});
  select(ch);
  gm->EndSButton();
  // These checks stand before made(), so the handler itself must have done all this, without help
  // from a later step.
  EXPECT_FALSE(gm->ChanceButton->activeSelf());
  EXPECT_TRUE(gm->isInvoking("updateRank"));
  EXPECT_TRUE(ViewManager::VM->Game->activeSelf());
  EXPECT_FALSE(ViewManager::VM->Menu->activeSelf());
  Player_Controller* pc = made();
  ASSERT_NE(pc, nullptr);
  EXPECT_FALSE(active);
  EXPECT_FALSE(passive);
  EXPECT_TRUE(item) << "one-use item buttons stay";
  // The spawn data carries name, character record and level in this order and with these types;
  // the player object reads it back at its start, so both sides must change together.
  const eng::ValueList& data = pc->pv->instantiationData();
  ASSERT_EQ(data.size(), 3u);
  EXPECT_EQ(std::get<std::string>(data[0]), PrefsManager::PlayerName.get());
  EXPECT_EQ(std::get<std::string>(data[1]), ch.toJson());
  EXPECT_EQ(std::get<int>(data[2]), 2);
  EXPECT_EQ(pc->PlayerLevel, 2);
}

}  // namespace
