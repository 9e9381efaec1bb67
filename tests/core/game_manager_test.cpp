// The game manager's tick, race flags, end wait, pause handling, info line and chat list.
#include <string>

#include "core/PrefsManager.h"
#include "core_fixture.h"
#include "lobby/character.h"
#include "match/player/Player_Controller.h"
#include "scene/scene.h"

namespace {

// Runs a GameManager in a headless world and checks what it writes to its labels, the network
// settings and the chat list. SetUp builds the managers and scene objects it works with and
// assigns its references by hand. No time passes until a test calls step or runSeconds, so a test
// can still store settings or add players first. The race tests set flags through GameStartCall
// and GameEndCall, then let fixed-step time use up the end wait.
class GMTest : public coretest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    scene::registerAll();
    soundManager()->Chat = coretest::testClip("chat");
    langManager();
    views = object("ViewManager")->addComponent<ViewManager>();
    count = label("Count")->gameObject().addComponent<UI_CountText>();
    views->CountText = count;
    rank = label("RankList");
    infoLine = label("InfoLine");
    players = object("PlayerManager");
    chat = object("ChatList", uiRoot)->addComponent<ui::TextList>();

    auto* o = object("GameManager");
    gm = o->addComponent<GameManager>();
    gm->RankList = rank;
    gm->InfoText = infoLine;
    gm->PM = players;
    gm->ChatList = chat;
  }
  Player_Controller* addPlayer(const char* name, int level, eng::Vec3 at) {
    auto* o = object(name, players);
    o->transform().setPosition(at);
    // A copy made from another client's spawn data: name, record, level.
    auto* view = o->addComponent<net::NetworkView>();
    // The view is bound before the Player_Controller is added, so the spawn data is in place when
    // the controller first looks for it.
    view->bind(0, 0, {std::string(name), character{}.toJson(), level});
    return o->addComponent<Player_Controller>();
  }

  ViewManager* views = nullptr;
  UI_CountText* count = nullptr;
  ui::Label* rank = nullptr;
  ui::Label* infoLine = nullptr;
  eng::GameObject* players = nullptr;
  ui::TextList* chat = nullptr;
  GameManager* gm = nullptr;
};

TEST_F(GMTest, StartUpRegistersTheManagerAndAppliesTheDeviceSettings) {
  // Stored before the first step, because that step reads the device settings; the 0.7 comes back
  // as the listener volume.
  store::Prefs::setFloat("SoundVolume", 0.7f);
  auto* music = object("Music")->addComponent<eng::AudioSource>();
  sound->Music = music;
  EXPECT_FALSE(GameManager::GM);
  step();
  EXPECT_EQ(GameManager::GM.get(), gm);
  EXPECT_EQ(world.device().targetFrameRate, 60);
  EXPECT_TRUE(world.device().multiTouch);
  EXPECT_FLOAT_EQ(world.audio().listenerVolume, 0.7f);
  EXPECT_FLOAT_EQ(music->volume, 0.43f) << "the stored music volume's default";
  // The fallback of -1 lies outside the 100 to 999 range checked below, so a key that was not
  // stored cannot pass as equal.
  EXPECT_EQ(store::SecurePrefs::GetInt("SecretKey", -1), gm->SecretKey);
  EXPECT_GE(gm->SecretKey, 100);
  EXPECT_LE(gm->SecretKey, 999);
}

TEST_F(GMTest, TicksOnTheFirstFixedStepAndRebuildsTheBoardEveryFourthTick) {
  // The board prints the distance without its sign and with the fraction cut off: z = -12.9
  // becomes 12m, not 13m.
  addPlayer("Ann", 3, {0, 0, -12.9f});
  step();
  EXPECT_EQ(gm->ccount, 1) << "a fresh manager ticks on its first fixed step";
  EXPECT_FLOAT_EQ(gm->PlayerZ, -1.0f) << "no camera target";
  // About one tick a second of fixed-step time: a tick runs on the first step
  // that finds no time left, and the tick's own step counts nothing, so an
  // interval takes one or two steps more than a second.
  int steps = 1;
  // Both texts must stay empty until the fourth tick raises scount. The cap of 1000 steps, 20 s of
  // game time, ends the loop if no tick comes.
  while (gm->scount == 0 && steps < 1000) {
    EXPECT_EQ(rank->text(), "");
    EXPECT_EQ(infoLine->text(), "");
    step(), ++steps;
  }
  // The first tick falls on step 1, so only three intervals of 51 or 52 steps lie before the
  // fourth: about 155 steps, or 3.1 s.
  EXPECT_NEAR(steps * coretest::kStep, 3.1f, 0.1f) << "the fourth tick";
  EXPECT_EQ(rank->text(), "[FFFFFF]#1. 12m - Ann (Lv.3)\n");
  EXPECT_NE(infoLine->text(), "");
  const int fourth = steps;
  while (gm->scount == 1 && steps < 1000) step(), ++steps;
  // Four whole intervals this time, 204 to 208 steps, which is why it is a second longer than the
  // first wait.
  EXPECT_NEAR((steps - fourth) * coretest::kStep, 4.1f, 0.1f) << "then every fourth tick";
}

TEST_F(GMTest, EndWaitLastsSixtyOneSecondsFromTheFirstFlag) {
  step();
  // Any value but -1 would do; it shows that starting a race clears the gate.
  gm->gate = 4;
  gm->GameStartCall();
  EXPECT_EQ(gm->gate, -1);
  gm->GameEndCall();
  runSeconds(30);
  gm->GameEndCall();  // a second flag does not extend the wait
  // 30 + 30.9 = 60.9 s, just inside the 61 s wait. Had the second flag restarted it, about 30 s
  // would remain and the 0.2 s below could not end the race.
  runSeconds(30.9f);
  EXPECT_TRUE(gm->GameStart);
  EXPECT_TRUE(gm->EndCheck());
  // Set again during the race, so the -1 at the bottom can only come from the end of the wait.
  gm->gate = 2;
  runSeconds(0.2f);
  EXPECT_FALSE(gm->GameStart);
  EXPECT_FALSE(gm->GameEnd);
  EXPECT_FLOAT_EQ(gm->EndWaittime, 61);
  EXPECT_EQ(gm->gate, -1);
}

TEST_F(GMTest, MazeArrivingDuringTheEndWaitResetsIt) {
  step();
  gm->GameStartCall();
  gm->GameEndCall();
  gm->MazeGoal = true;
  count->setCount(30);
  // Uses 40 of the 61 s. If the new start left the old wait running, the 30 s run further down
  // would pass its end and stop the race.
  runSeconds(40);
  gm->GameStartCall();
  EXPECT_TRUE(gm->GameStart);
  EXPECT_FALSE(gm->GameEnd);
  EXPECT_FALSE(gm->MazeGoal);
  EXPECT_FLOAT_EQ(gm->EndWaittime, 61);
  EXPECT_EQ(count->count, 0) << "the end-of-race count-down is stopped";
  runSeconds(30);
  EXPECT_TRUE(gm->GameStart) << "no end wait runs without a flag";
  gm->GameEndCall();
  // The new wait has its full length again: 60.9 s is not enough, 0.2 s more is.
  runSeconds(60.9f);
  EXPECT_TRUE(gm->GameStart);
  runSeconds(0.2f);
  EXPECT_FALSE(gm->GameStart);
}

TEST_F(GMTest, FlagSeenWhileIdleCountsNothingUntilARaceRuns) {
  step();
  gm->GameEndCall();
  // Longer than the 61 s wait, yet GameEnd stays set, because the wait is counted only while
  // GameStart is true.
  runSeconds(70);
  EXPECT_TRUE(gm->GameEnd);
  EXPECT_FALSE(gm->GameStart);
  gm->GameStartCall();
  EXPECT_FALSE(gm->GameEnd);
  // The login view clears only GameStart.
  gm->GameEndCall();
  views->inLogin();
  EXPECT_FALSE(gm->GameStart);
  EXPECT_TRUE(gm->GameEnd);
}

TEST_F(GMTest, BackgroundTimeoutIsShortUnlessAnAdIsOnScreen) {
  step();
  world.setPaused(true);
  EXPECT_FALSE(net::messageQueueRunning());
  EXPECT_FLOAT_EQ(net::backgroundTimeout(), 6.0f);
  world.setPaused(false);
  EXPECT_TRUE(net::messageQueueRunning());
  EXPECT_FLOAT_EQ(net::backgroundTimeout(), 60.0f);

  // With an ad showing, the pause still stops the message queue; only the timeout keeps its long
  // value.
  gm->ADview = true;
  world.setPaused(true);
  EXPECT_FALSE(net::messageQueueRunning());
  EXPECT_FLOAT_EQ(net::backgroundTimeout(), 60.0f);
  gm->ADview = false;
  world.setPaused(false);
  EXPECT_FLOAT_EQ(net::backgroundTimeout(), 60.0f);
}

TEST_F(GMTest, OfflineClientCountsAsMasterAndItsInfoLineEndsWithSingleMode) {
  net::setOfflineMode(true);
  step();
  EXPECT_TRUE(gm->Master);
  // Long enough to pass the fourth tick at about 3.1 s, the first one that writes the info line.
  runSeconds(3.3f);
  EXPECT_EQ(infoLine->text(), "Ping: 0ms, " + world.device().version + " Ver, Single Mode");
}

TEST_F(GMTest, InfoLineNamesTheServerAndTheRoom) {
  step();
  // The region is passed with its own leading blank, which InfoLine keeps; hence the two spaces
  // before Europe.
  const std::string head = "Ping: 85ms, 1.1 Ver,  Europe  Server, ";
  auto room = [](std::string name, bool visible) {
    net::RoomInfo r;
    r.name = std::move(name);
    r.visible = visible;
    return std::optional<net::RoomInfo>(r);
  };
  // Fifteen characters is the longest name shown as it is. The sixteen-character name below is
  // replaced by Public Random.
  EXPECT_EQ(GameManager::InfoLine(85, "1.1", false, " Europe", true, room("ch15ch15ch15ch1", true)),
            head + "[ ch15ch15ch15ch1 ] Channel ");
  EXPECT_EQ(GameManager::InfoLine(85, "1.1", false, " Europe", true, room("0123456789abcdef", true)),
            head + "[ Public Random ] Channel ");
  // A room that is not visible keeps its name and gets an X at the end of the line.
  EXPECT_EQ(GameManager::InfoLine(85, "1.1", false, " Europe", true, room("ch7", false)),
            head + "[ ch7 ] Channel X");
  EXPECT_EQ(GameManager::InfoLine(85, "1.1", false, " Europe", false, std::nullopt), head);
  // Names are counted in characters: fifteen Hangul syllables are a short name.
  EXPECT_EQ(
      GameManager::InfoLine(85, "1.1", false, " Europe", true, room("가나다라마바사아자차카타파하가", true)),
      head + "[ 가나다라마바사아자차카타파하가 ] Channel ");
}

TEST_F(GMTest, ChatLinesReachOnlyAVisibleList) {
  step();
  gm->ChatAdd("[ffffff]Ann : hi");
  ASSERT_EQ(chat->lines().size(), 1u);
  EXPECT_EQ(chat->lines()[0], "[ffffff]Ann : hi");
  auto playingChat = [&] {
    int n = 0;
    // Counts the sources still playing the chat clip, so a sound that has ended is not included.
    for (auto* s : sound->gameObject().getComponents<eng::AudioSource>())
      if (s->isPlaying() && s->clip && s->clip->name == "chat") ++n;
    return n;
  };
  EXPECT_EQ(playingChat(), 1);
  // The clip lasts 0.5 s, so the first line's sound is over before the hidden list is tried and
  // the count of 0 below speaks for the second line alone.
  runSeconds(1);
  chat->gameObject().setActive(false);
  gm->ChatAdd("dropped");
  EXPECT_EQ(chat->lines().size(), 1u);
  EXPECT_EQ(playingChat(), 0);
}

}  // namespace
