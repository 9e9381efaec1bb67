// What the game manager reads of the maze: music by depth, the rank board with
// its finish flags and distances, the map code reset after the end wait.
#include <string>

#include "core_fixture.h"
#include "match/maze/MazeManager.h"
#include "match/player/Player_Controller.h"
#include "match/world/Object_Flag.h"
#include "platform/ui/ui.h"
#include "scene/scene.h"

namespace {

// Each test gets a game manager wired by hand to a rank label, a music source, one parent object
// for players and one for finish flags, and a maze manager that supplies only data. Tests put
// players and flags under those parents, then either call updateRank() directly or let game time
// run, and read back the label, the clip or the map code.
class RaceTest : public coretest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    auto* sm = soundManager();
    sm->MusicMenu = coretest::testClip("menu");
    sm->Music1 = coretest::testClip("m1");
    sm->Music2 = coretest::testClip("m2");
    sm->Music3 = coretest::testClip("m3");
    sm->Music4 = coretest::testClip("m4");
    sm->MusicEnd = coretest::testClip("end");
    langManager();
    rank = label("RankList");
    players = object("PlayerManager");
    flags = object("RankFlags");

    // The maze manager's fields only: its object stays inactive.
    auto* mmObject = object("MazeManager");
    mmObject->setActive(false);
    mm = mmObject->addComponent<MazeManager>();
    // Seven gates cut the course into eight stages; k = 6 puts the last gate at z = 70, 30 short
    // of the end point.
    for (int k = 0; k < 7; ++k) mm->GatePoint[k] = {0, 1, 10.0f * (k + 1)};
    // The board measures distances to this point, so a player at z = 90 reads 10m.
    mm->EndVector = {0, 0, 100};
    mm->rankflag = flags;

    gm = object("GameManager")->addComponent<GameManager>();
    music = object("Music")->addComponent<eng::AudioSource>();
    music->loop = true;
    gm->AS = music;
    gm->MM = mm;
    gm->PM = players;
    gm->RankList = rank;
    // The step comes last so that the game manager's first frame finds every reference above
    // already set.
    step();
  }
  // The player goes under the parent that gm->PM points at, which is where the board looks for
  // runners. The owner number is what addFlag() matches, and it also keeps view ids distinct:
  // owner 2 gets view 102.
  Player_Controller* addPlayer(const std::string& name, int level, int owner, float z) {
    auto* o = object(name.c_str(), players);
    o->transform().setPosition({0, 0, z});
    auto* pc = o->addComponent<Player_Controller>();
    pc->PlayerName = name;
    pc->PlayerLevel = level;
    pc->pv = o->addComponent<net::NetworkView>();
    pc->pv->bind(100 + owner, owner, {});
    return pc;
  }
  // Ranks count from zero: a flag with rankValue 0 puts its owner on line #1. The id must equal
  // the owner given to addPlayer(), or the player stays listed as a runner.
  void addFlag(int owner, int rankValue) {
    auto* f = object("Flag", flags)->addComponent<Object_Flag>();
    f->id = owner;
    f->rank = rankValue;
  }
  // Gives the manager time to choose the music again. Tests move a player, call this, and only
  // then read the clip.
  void tick() { runSeconds(1.1f); }

  ui::Label* rank = nullptr;
  eng::GameObject* players = nullptr;
  eng::GameObject* flags = nullptr;
  MazeManager* mm = nullptr;
  GameManager* gm = nullptr;
  eng::AudioSource* music = nullptr;
};

TEST_F(RaceTest, MusicFollowsTheLocalPlayersStage) {
  tick();
  EXPECT_EQ(music->clip->name, "menu") << "no local player";

  auto* me = addPlayer("me", 1, 1, 0);
  gm->PlayerTransform = me;
  struct Case {
    float z;
    const char* clip;
  };
  // Gate points at z = 10, 20, ... 70; a player exactly at a gate is still in
  // the stage before it.
  const Case cases[] = {{5, "m1"},  {10, "m1"}, {10.01f, "m2"}, {25, "m3"}, {35, "m4"}, {45, "m1"},
                        {55, "m2"}, {65, "m3"}, {70, "m3"},     {71, "m4"}, {-4, "m1"}};
  // The clip follows from the number of gates strictly behind the player, modulo four. At z = 45
  // four gates are behind, 4 % 4 = 0, so m1 comes round again; at z = 70 only six are, which gives
  // m3, and at 71 the seventh counts and gives m4.
  for (const auto& c : cases) {
    me->transform().setPosition({0, 0, c.z});
    tick();
    EXPECT_EQ(music->clip->name, c.clip) << "z " << c.z;
    EXPECT_TRUE(music->isPlaying());
  }

  // The player still stands at z = -4, where the stage music would be m1, so this shows that the
  // end of the race takes precedence over the stage.
  gm->GameEndCall();
  tick();
  EXPECT_EQ(music->clip->name, "end");

  // The race end has not been withdrawn, so a missing local player outranks the end music too.
  eng::destroy(&me->gameObject());
  tick();
  EXPECT_EQ(music->clip->name, "menu") << "the local player's object is gone";
}

TEST_F(RaceTest, PlayingClipIsNeverRestartedByTheTick) {
  auto* me = addPlayer("me", 1, 1, 15);
  gm->PlayerTransform = me;
  tick();
  ASSERT_EQ(music->clip->name, "m2");
  // The clip's name would stay the same if m2 were started over, so only the play count can reveal
  // a restart.
  const unsigned starts = music->playCount();
  runSeconds(5);
  EXPECT_EQ(music->playCount(), starts);
  music->stop();
  tick();
  EXPECT_EQ(music->playCount(), starts + 1) << "a stopped source starts again";
}

TEST_F(RaceTest, EndWaitClearsTheMapCode) {
  mm->mapcode = "3 3;...#";
  gm->GameStartCall();
  gm->GameEndCall();
  // Bounds the end wait from above: it must be over within 61.1 game seconds of GameEndCall().
  runSeconds(61.1f);
  EXPECT_EQ(mm->mapcode, "none");
  EXPECT_FALSE(gm->GameStart);
}

TEST_F(RaceTest, RankBoardListsFinishersFirstThenTheNearestRunners) {
  net::setOfflineMode(true);
  net::joinRandomRoom();
  // Players are added out of order so that the board has to sort them. First and Second lead by
  // flag rank although they stand 90 and 50 away from the end. Distances lose their fraction: 12.9
  // shows as 12m, and both 30.5 and 30.2 show as 30m.
  addPlayer("Far", 4, 2, 100 - 30.5f);
  addPlayer("Second", 2, 3, 50);
  addPlayer("Near", 1, 4, 100 - 12.9f);
  addPlayer("First", 5, 5, 10);
  addPlayer("Tie1", 3, 6, 80);
  addPlayer("Tie2", 3, 7, 100 - 20.7f);
  addPlayer("Far", 4, 8, 100 - 30.2f);  // the same text as the first "Far": one line
  addFlag(5, 0);
  addFlag(3, 1);
  gm->updateRank();
  EXPECT_EQ(rank->text(),
            "[FFFFFF]#1. [B2EBF4]Complete - First (Lv.5)\n"
            "[FFFFFF]#2. [B2EBF4]Complete - Second (Lv.2)\n"
            "[FFFFFF]#3. 12m - Near (Lv.1)\n"
            "[FFFFFF]#4. 20m - Tie1 (Lv.3)\n"
            "[FFFFFF]#5. 20m - Tie2 (Lv.3)\n"
            "[FFFFFF]#6. 30m - Far (Lv.4)\n");
}

TEST_F(RaceTest, OwnRunnerIsMarkedButNotOwnFinisher) {
  net::setOfflineMode(true);
  net::joinRandomRoom();
  eng::Templates::add("Test/Player", [](eng::GameObject& root) {
    auto* view = root.addComponent<net::NetworkView>();
    root.addComponent<Player_Controller>()->pv = view;
  });
  // Made through the network, the object's view belongs to the local actor, which is what marks it
  // as the player's own runner and lets the flag below match it.
  auto* mine = net::instantiate("Test/Player", {0, 0, 90}, {}, 0);
  ASSERT_NE(mine, nullptr);
  // The board reads only the players' parent. Left outside it, this player would not count and the
  // label would keep its old text.
  mine->transform().setParent(&players->transform());
  auto* pc = mine->getComponent<Player_Controller>();
  pc->PlayerName = "me";
  pc->PlayerLevel = 7;
  gm->updateRank();
  EXPECT_EQ(rank->text(), "[FFFFFF]#1. [86E57F]10m - me (Lv.7)\n");
  addFlag(net::localActor(), 0);
  gm->updateRank();
  EXPECT_EQ(rank->text(), "[FFFFFF]#1. [B2EBF4]Complete - me (Lv.7)\n");
}

TEST_F(RaceTest, ColourTagsInANameShowAsPlainTextOnTheBoard) {
  addPlayer("[FF0000]Red[ffffff]", 2, 2, 90);
  // Brackets are replaced one by one, so even a pair that forms no tag is changed.
  addPlayer("]Odd[", 1, 3, 80);
  gm->updateRank();
  EXPECT_EQ(rank->text(),
            "[FFFFFF]#1. 10m - (FF0000)Red(ffffff) (Lv.2)\n"
            "[FFFFFF]#2. 20m - )Odd( (Lv.1)\n");
  // Only the board's own tags colour it: every run is white.
  for (const auto& run : ui::parseMarkup(rank->text())) EXPECT_EQ(run.color, eng::Color::white()) << run.text;
}

TEST_F(RaceTest, RankBoardKeepsItsTextWithoutPlayersOrWhenHidden) {
  rank->setText("before");
  // With no players the update leaves the label alone; it does not clear it.
  gm->updateRank();
  EXPECT_EQ(rank->text(), "before");
  addPlayer("A", 1, 2, 0);
  // Now there is a player to list, so the unchanged text can only come from the label being
  // hidden.
  rank->gameObject().setActive(false);
  gm->updateRank();
  EXPECT_EQ(rank->text(), "before");
  rank->gameObject().setActive(true);
  gm->updateRank();
  EXPECT_EQ(rank->text(), "[FFFFFF]#1. 100m - A (Lv.1)\n");
}

}  // namespace

namespace {

// Here the scene builder makes the maze objects, so the manager generates real mazes. The game
// manager must exist before buildMazeObjects(), which fills in its MM reference.
class MasterTest : public coretest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    scene::registerAll();
    soundManager();
    langManager();
    gm = object("GameManager")->addComponent<GameManager>();
    scene::buildMazeObjects(world);
    ASSERT_TRUE(gm->MM);
  }
  // Counts only direct children of the game manager, where each generated maze hangs its element.
  // More than one means that an old maze was left behind.
  int mazeElements() {
    int n = 0;
    for (auto* t : gm->transform().children()) n += t->gameObject().name() == "MazeElement";
    return n;
  }
  GameManager* gm = nullptr;
};

TEST_F(MasterTest, MasterInARoomGeneratesOnceThenAgainAfterTheEndWait) {
  step();
  EXPECT_FALSE(gm->GameStart) << "not in a room: nothing is generated";
  EXPECT_EQ(gm->MM->mapcode, "none");

  net::setOfflineMode(true);
  net::joinRandomRoom();
  runSeconds(1.1f);
  EXPECT_TRUE(gm->Master);
  EXPECT_TRUE(gm->GameStart);
  const std::string first = gm->MM->mapcode;
  EXPECT_NE(first, "none");
  runSeconds(5);
  EXPECT_EQ(gm->MM->mapcode, first) << "its own maze element does not start another race";
  EXPECT_EQ(mazeElements(), 1);

  gm->GameEndCall();
  // The check has to fall between two events: after 61 seconds the wait is over and GameStart is
  // cleared, but the next maze is not generated yet. The further 1.1 seconds below bring it.
  runSeconds(61);
  EXPECT_FALSE(gm->GameStart);
  runSeconds(1.1f);
  EXPECT_TRUE(gm->GameStart);
  EXPECT_NE(gm->MM->mapcode, "none");
  EXPECT_NE(gm->MM->mapcode, first);
  runSeconds(1);
  EXPECT_EQ(mazeElements(), 1) << "the old maze element was cleared";
  // The streamed message is evaluated only when the expectation fails, so front() is not called on
  // an empty list.
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(MasterTest, ClientThatIsNotMasterNeverGenerates) {
  // Undoes any offline setup, so this client cannot become master. Three seconds is well beyond
  // the 1.1 in which a master generates.
  net::configure(world, net::ClientConfig{});  // not connected, not offline
  runSeconds(3);
  EXPECT_FALSE(gm->Master);
  EXPECT_FALSE(gm->GameStart);
  EXPECT_EQ(gm->MM->mapcode, "none");
}

}  // namespace
