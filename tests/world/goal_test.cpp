// The goal, the rank flags and the end of the race.
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "core/PrefsManager.h"
#include "match/world/Object_Flag.h"
#include "match/world/Object_StageBox.h"
#include "match/world/Trigger_End.h"
#include "platform/store/prefs.h"
#include "tests/world/world_fixture.h"

namespace {

using worldtest::alerts;
using worldtest::contains;
using worldtest::lang;
using worldtest::OfflineWorld;
using worldtest::Room;
using worldtest::stored;

constexpr eng::Vec3 kZone{40, -2.85f, 80};
// The goal stands off the zone's centre, at (41.5, 0, 81.5) for this zone.
constexpr eng::Vec3 kGoal{kZone.x + 1.5f, 0, kZone.z + 1.5f};

// The end zone, placed as a build would place it.
void placeEndZone() {
  MazeManager* mm = worldtest::mazeManager();
  // Reuses a zone that is already there, so a repeated call moves it and does not add a second.
  if (!mm->EndZone) mm->EndZone = eng::instantiate("Map/EndZone", &mm->mt->transform());
  mm->EndZone->transform().setPosition(kZone);
}

// Reads the flags of the client in whose world it is called. A flag whose destruction has been
// requested can still hang under rankflag, so it is skipped; a refused flag must not count.
std::vector<Object_Flag*> flags() {
  std::vector<Object_Flag*> out;
  for (eng::Transform* t : worldtest::mazeManager()->rankflag->transform().children())
    if (auto* f = t->gameObject().getComponent<Object_Flag>(); f && !t->gameObject().destroyRequested())
      out.push_back(f);
  return out;
}

// Walks the local player onto the goal and off again.
void reachGoal(Player_Controller* pc, const std::function<void()>& step) {
  // Starts two units short of the goal, so that the next move is an entry into the trigger.
  // Leaving at the end lets a second call enter again.
  pc->transform().setPosition({kGoal.x, 0, kGoal.z - 2});
  step();
  pc->transform().setPosition(kGoal);
  step();
  step();
  pc->transform().setPosition({kGoal.x, 0, kGoal.z - 2});
  step();
}

class GoalTest : public OfflineWorld {
 protected:
  void SetUp() override {
    OfflineWorld::SetUp();
    placeEndZone();
    step();
  }
  void reach() {
    reachGoal(me, [this] { step(); });
  }
};

TEST_F(GoalTest, TheFirstFinisherPlantsTheFirstFlagAndCountsTheFinish) {
  gm->offline = true;
  // The fraction shows the rounding: 300.9 is stored as 300 whole seconds.
  gm->MM->waypointtime = 300.9f;
  reach();

  EXPECT_TRUE(gm->MazeGoal);
  auto fs = flags();
  ASSERT_EQ(fs.size(), 1u);
  Object_Flag* f = fs[0];
  EXPECT_EQ(f->rank, 0);
  EXPECT_EQ(f->id, net::localActor());
  EXPECT_EQ(f->TM->text, me->PlayerName);
  ASSERT_TRUE(f->pv) << "the owner keeps its first flag's network view";
  EXPECT_TRUE(f->pv->isMine());
  EXPECT_EQ(f->gameObject().getComponent<Object_Flag>()->name, me->PlayerName + lang("endwait"));
  const eng::Vec3 p = f->transform().position();
  // The flag is planted at a random spot around the zone's centre, so the test checks the spread
  // on each axis and not a fixed point. The small margin absorbs float rounding.
  EXPECT_LE(std::abs(p.x - kZone.x), Trigger_End::kFlagSpread + 1e-4f);
  EXPECT_LE(std::abs(p.z - kZone.z), Trigger_End::kFlagSpread + 1e-4f);
  EXPECT_EQ(p.y, 0);

  EXPECT_TRUE(contains(alerts(ViewManager::VM->AlertText), me->PlayerName + lang("Playerfinish")))
      << "the first finisher's \"GamefinishAll\"";
  EXPECT_EQ(stored("MazeFirst", 0), 1);
  EXPECT_EQ(stored("MazeClear", 0), 1);
  EXPECT_EQ(stored("MazeTime", 0), 300) << "the time of the last tunnel, not of the goal";
  EXPECT_TRUE(gm->GameEnd) << "the flag started the end wait";
  EXPECT_GT(ViewManager::VM->CountText->count, 55) << "counting down to the finish + 61 s";

  auto boxes = worldtest::allOf<Object_StageBox>();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]->tk->text, "Maze Clear");
  // These bounds are half the first finisher's base amounts, with fractions cut: gold 70..99 gives
  // 35..49, and experience 25 x 8 to 25 x 11 gives 100..137.
  EXPECT_GE(boxes[0]->ogold, 35);
  EXPECT_LE(boxes[0]->ogold, 49);
  EXPECT_GE(boxes[0]->oexp, 100);
  EXPECT_LE(boxes[0]->oexp, 137);

  // A second touch in the same race changes nothing.
  reach();
  // The player left the trigger and entered it again, so it is the finished race that blocks a
  // second flag, a second count and a second reward.
  EXPECT_EQ(flags().size(), 1u);
  EXPECT_EQ(stored("MazeClear", 0), 1);
  EXPECT_EQ(worldtest::allOf<Object_StageBox>().size(), 1u);
}

TEST_F(GoalTest, APlayerRespawnedAtAGateHeightReachesTheGoal) {
  // Height 1 is kept through both moves, so the goal must react to a player above the floor.
  me->transform().setPosition({kGoal.x, 1, kGoal.z - 2});
  step();
  me->transform().setPosition({kGoal.x, 1, kGoal.z});
  step(2);
  EXPECT_TRUE(gm->MazeGoal);
}

TEST_F(GoalTest, TheFirstFlagRemindsThirtyOneTimesOverAMinute) {
  reach();
  Object_Flag* f = flags().at(0);
  EXPECT_EQ(f->count, 1) << "the first reminder comes at once";
  runSeconds(10.1f);
  // One reminder at once and one every two seconds after it: 2, 4, 6, 8 and 10 s add five, which
  // makes six.
  EXPECT_EQ(f->count, 6);
  // Brings the total to 62.1 s, past the last reminder at 60 s and past the end wait of 61 s.
  runSeconds(52);
  EXPECT_EQ(f->count, Object_Flag::kReminders);
  EXPECT_FALSE(f->r);
  EXPECT_FALSE(gm->GameEnd) << "the end wait is over";
  EXPECT_EQ(flags().size(), 1u) << "the flag stays until the next maze";
}

TEST(GoalRoom, AFinisherWithoutAFirstFlagHereIsFirst) {
  Room room(2);
  room.h.each([](int) { placeEndZone(); });
  // Another finisher's later flag has come, but no first flag.
  room.h.in(1, [] {
    // The data holds name, rank, owner's actor number and finish time, in this order. Rank 3 makes
    // it a later flag.
    net::instantiate("Map/Flag2", {kZone.x, 0, kZone.z}, eng::Quat{}, 0,
                     {std::string("Earlier"), 3, net::localActor(), net::time()});
  });
  room.h.run(0.5);
  room.h.in(0, [] {
    ASSERT_EQ(flags().size(), 1u);
    // One flag stands here, yet the rank is 0: what matters is whether a first flag is present,
    // not how many flags there are.
    EXPECT_EQ(Trigger_End::RankHere(), 0);
  });
  Player_Controller* pc = room.local(0);
  room.h.in(0, [&] { reachGoal(pc, [&] { room.h.step(); }); });
  const int owner0 = room.actor(0);
  room.h.in(0, [&] {
    auto fs = flags();
    ASSERT_EQ(fs.size(), 2u);
    // Looks the flag up by owner, because the earlier finisher's flag is in the list too.
    auto mine = std::find_if(fs.begin(), fs.end(), [&](Object_Flag* f) { return f->id == owner0; });
    ASSERT_NE(mine, fs.end());
    EXPECT_EQ((*mine)->rank, 0);
    EXPECT_EQ(stored("MazeFirst", 0), 1);
  });
}

TEST(GoalRoom, LaterFinishersGetRankedFlagsAndEveryClientEndsTheRace) {
  Room room(3);
  room.h.each([](int) { placeEndZone(); });
  const int owner0 = room.actor(0);
  auto finish = [&](int i) {
    Player_Controller* pc = room.local(i);
    room.h.in(i, [&] { reachGoal(pc, [&] { room.h.step(); }); });
    // Gives the flag time to reach the other clients, since the next finisher takes its rank from
    // the flags it can see.
    room.h.run(0.5);
  };
  finish(0);
  for (int i = 0; i < 3; ++i) {
    room.h.in(i, [&] {
      auto fs = flags();
      ASSERT_EQ(fs.size(), 1u) << "client " << i;
      EXPECT_EQ(fs[0]->rank, 0);
      EXPECT_EQ(fs[0]->id, owner0);
      EXPECT_TRUE(worldtest::gameManager()->GameEnd) << "client " << i;
      EXPECT_GT(ViewManager::VM->CountText->count, 55) << "client " << i;
      // The flag's data has been read by then, so the other clients can drop the view and keep the
      // flag as a local object.
      EXPECT_EQ(static_cast<bool>(fs[0]->gameObject().getComponent<net::NetworkView>()), i == 0)
          << "only the owner keeps the first flag's network view";
      // "GamefinishAll": the finisher's line for 4 s, then the hurry-up for 6 s.
      const UI_AlertText& alert = *ViewManager::VM->AlertText;
      const std::string finished = room.copy(i, 0)->PlayerName + lang("Playerfinish");
      EXPECT_EQ(lang("HurryUp"), "[ffffff]Hurry Up!no engouh time!");
      auto hurry = std::find_if(alert.Q.begin(), alert.Q.end(),
                                [](const UI_AlertText::Entry& e) { return e.text == lang("HurryUp"); });
      ASSERT_NE(hurry, alert.Q.end()) << "client " << i;
      EXPECT_EQ(hurry->seconds, 6) << "client " << i;
      // The finisher's line comes first. If it is already on display it has left the queue, and
      // its text is on the label; otherwise it waits directly before the hurry-up.
      if (hurry == alert.Q.begin()) {
        EXPECT_EQ(alert.UL->text(), finished) << "client " << i << ": on display before it";
      } else {
        EXPECT_EQ((hurry - 1)->text, finished) << "client " << i;
        EXPECT_EQ((hurry - 1)->seconds, 4) << "client " << i;
      }
    });
  }
  finish(1);
  finish(2);
  for (int i = 0; i < 3; ++i) {
    room.h.in(i, [&] {
      auto fs = flags();
      ASSERT_EQ(fs.size(), 3u) << "client " << i;
      std::vector<int> ranks;
      for (auto* f : fs) ranks.push_back(f->rank);
      // Sorted first, so the order in which the flags arrived or hang under their parent does not
      // matter.
      std::sort(ranks.begin(), ranks.end());
      EXPECT_EQ(ranks, (std::vector<int>{0, 1, 2})) << "client " << i;
      EXPECT_EQ(stored("MazeFirst", 0), i == 0 ? 1 : 0);
      EXPECT_EQ(stored("MazeClear", 0), 1);
    });
  }
  // The later flags are "Map/Flag2": their network views stay everywhere.
  room.h.in(2, [&] {
    int views = 0;
    for (auto* f : flags()) views += f->gameObject().getComponent<net::NetworkView>() != nullptr;
    // Three flags less one: client 2 does not own the first flag, so that one has lost its view
    // here.
    EXPECT_EQ(views, 2);
  });
}

// Three players in the room, one of them without a player object: the goal's
// reward counts the player objects.
TEST(GoalRoom, TheMazeClearRewardCountsThePlayerObjects) {
  Room room(3);
  room.h.each([](int) { placeEndZone(); });
  // Client 2 stays in the room without a player object, so the player list says three while the
  // object count says two.
  room.h.in(2, [&] { net::destroy(&room.local(2)->gameObject()); });
  room.h.run(1);
  struct Finish {
    int client;
    // Fractions are cut: 1.2 x 17 x 7 = 142.8 gives 142. Counting three players would make the
    // factor 1.3 and the first value 260, and no amount at 1.3 is in either set, so a wrong count
    // shows.
    std::set<int> exp;      // c = 1 + 0.1 x 2 = 1.2 times 25 h (h 8..11), later 17 h (h 7..11)
    int goldLow, goldHigh;  // 1.2 l, l 70..99, later 49..64
  };
  // The order matters: client 0 must finish first to get the first finisher's amounts, and client
  // 1 then falls into the later range.
  const Finish finishes[] = {{0, {240, 270, 300, 330}, 84, 118}, {1, {142, 163, 183, 204, 224}, 58, 76}};
  for (const Finish& f : finishes) {
    SCOPED_TRACE(testing::Message() << "client " << f.client);
    Player_Controller* pc = room.local(f.client);
    room.h.in(f.client, [&] {
      EXPECT_EQ(net::players().size(), 3u);
      EXPECT_EQ(worldtest::gameManager()->PM->transform().childCount(), 2);
      reachGoal(pc, [&] { room.h.step(); });
      std::vector<Object_StageBox*> boxes = worldtest::allOf<Object_StageBox>();
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0]->tk->text, "Maze Clear");
      EXPECT_TRUE(f.exp.count(boxes[0]->oexp)) << boxes[0]->oexp;
      EXPECT_GE(boxes[0]->ogold, f.goldLow);
      EXPECT_LE(boxes[0]->ogold, f.goldHigh);
    });
    // Client 0's flag has to reach client 1 before that client finishes, or it would count itself
    // first as well.
    room.h.run(0.5);
  }
}

TEST(GoalRoom, FlagDataFromAnotherClientIsCheckedBeforeTheRaceEnds) {
  Room room(2, false);
  room.h.each([](int) { placeEndZone(); });
  const double inf = std::numeric_limits<double>::infinity();
  // In order: no data, too few values, a rank that is a string, a time that is a float and not a
  // double, a name that is a number, and times that are not finite or absurdly large. Types are
  // checked strictly, so 10.0f fails where 10.0 would pass.
  const eng::ValueList bad[] = {
      {},
      {std::string("A"), 1},
      {std::string("A"), std::string("1"), 2, 10.0},
      {std::string("A"), 1, 2, 10.0f},
      {1, 1, 2, 10.0},
      // (the client layer does not even send the two non-finite times)
      {std::string("A"), 0, 2, std::nan("")},
      {std::string("A"), 0, 2, inf},
      {std::string("A"), 0, 2, 1e300},
  };
  for (const auto& data : bad)
    room.h.in(1, [&] { net::instantiate("Map/Flag", {kZone.x, 0, kZone.z}, {}, 0, data); });
  room.h.run(2);
  room.h.in(0, [&] {
    EXPECT_TRUE(flags().empty());
    EXPECT_FALSE(worldtest::gameManager()->GameEnd);
    // A refused flag must not start the countdown either, besides leaving the race running.
    EXPECT_LE(ViewManager::VM->CountText->count, 0);
  });
  EXPECT_TRUE(room.logged(0, "kept out of the race"));
  room.h.in(1, [&] {
    // Well-formed data from the same client over the same path is accepted, which shows that the
    // refusals above came from the data and not from the sender.
    net::instantiate("Map/Flag", {kZone.x, 0, kZone.z}, {}, 0,
                     {std::string("Fine"), 0, room.actor(1), net::time()});
  });
  room.h.run(1);
  room.h.in(0, [&] {
    ASSERT_EQ(flags().size(), 1u);
    EXPECT_TRUE(worldtest::gameManager()->GameEnd);
  });
}

}  // namespace
