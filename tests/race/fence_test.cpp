// The start fence: the master's count of eight decides the start, every copy
// holds the local play time at 0 and shows "Ready" every other tick.
#include <memory>

#include "match/world/Object_Fence.h"
#include "race_fixture.h"
#include "tests/support/harness.h"

namespace {

using racetest::count;
using racetest::kStep;

// Tests the fence that holds the players back until the race starts, first with one offline client
// and then with up to three clients in a room. The fence ticks once a second; each client counts
// on its own copy, but only the master's count may announce the start and remove the fence for
// everybody. While a fence stands, the game manager's Wait refers to it, so an empty Wait means
// that the race is on. The room tests join, remove and misuse clients at chosen moments to show
// whose count decides.
std::string text(const char* key) {
  return LangManager::LM->getLang(key);
}

Object_Fence* fenceIn(eng::World& w) {
  // A fence whose removal has been requested can still be found by its tag until it is really
  // gone, so it is passed over here.
  for (eng::GameObject* o : w.findAllWithTag("Object_Fence"))
    if (!o->destroyRequested()) return o->getComponent<Object_Fence>();
  return nullptr;
}

class FenceOffline : public racetest::OfflineRace {
 protected:
  Object_Fence* makeFence() {
    // Made as an object of the room and not of a player, which is why it can outlast the client
    // that made it.
    eng::GameObject* o = net::instantiateRoomObject("Map/Fence", {1, 0, 0}, eng::Quat{}, 0);
    EXPECT_TRUE(o);
    return o ? o->getComponent<Object_Fence>() : nullptr;
  }
  // Steps until the fence has made n ticks (or is gone: the master removes it at
  // its last tick); the seconds it took.
  float untilTicks(eng::Ref<Object_Fence> f, int n) {
    // The reference empties when the fence is removed, which ends the loop at the last tick. The
    // limit of 2000 steps keeps a fence that doesn't tick from hanging the test.
    int steps = 0;
    while (f && f->i < n && steps < 2000) step(), ++steps;
    return steps * kStep;
  }
};

TEST_F(FenceOffline, MasterAnnouncesTheStartWhenItsCountHasReachedEightNeverEarlier) {
  eng::Ref<Object_Fence> fence = makeFence();
  ASSERT_TRUE(fence);
  EXPECT_EQ(fence->pv.get(), fence->getComponent<net::NetworkView>()) << "the template sets pv";
  step();
  EXPECT_EQ(s.gm->Wait.get(), &fence->gameObject()) << "the fence standing is the waiting state";

  // Begins at 1 because the step above, which let the fence start, already belongs to the measured
  // time.
  int steps = 1;
  while (fence && steps < 2000) {
    // Checked before every step, so an early announcement is reported with its time and not only
    // found at the end.
    EXPECT_EQ(count(s.alert, text("Start")), 0) << "announced early, at " << steps * kStep << " s";
    step(), ++steps;
  }
  ASSERT_FALSE(fence) << "the master removes its fence";
  const float seconds = steps * kStep;
  // Ticks are numbered from 0 and the first comes after one second, so tick 8 is the ninth and
  // falls at about 9 s.
  EXPECT_GT(seconds, 8.9f);
  EXPECT_LT(seconds, 9.2f) << "ticks come 1 to 9 s after the start; the ninth announces";
  ASSERT_EQ(count(s.alert, text("Start")), 1);
  EXPECT_FLOAT_EQ(s.alert->Q.back().seconds, 4);
  EXPECT_FALSE(s.gm->Wait) << "an empty Wait means the race runs";
}

TEST_F(FenceOffline, HoldsThePlayTimeAtZeroAndQueuesReadyOnEvenTicksOnly) {
  auto p = racetest::localPlayer({2.5f, 0, -3.5f});
  s.gm->PlayerTransform = p.pc;
  Object_Fence* fence = makeFence();
  step();
  for (int tick = 0; tick <= Object_Fence::kStartTick; ++tick) {
    // Set to a value other than 0 before each tick; otherwise only the first tick would prove that
    // the time is put back.
    p.pc->Playtime = 3.5f;
    // Emptied so that the count below belongs to this tick alone, and so that waiting alerts can't
    // hold back the next "Ready".
    s.alert2->Q.clear();
    // The counter i holds the ticks already made, so tick number n is over when it has reached n +
    // 1.
    untilTicks(fence, tick + 1);
    EXPECT_EQ(p.pc->Playtime, 0) << "tick " << tick;
    EXPECT_EQ(count(s.alert2, text("Ready")), tick % 2 == 0 ? 1 : 0) << "tick " << tick;
    if (tick % 2 == 0) {
      EXPECT_FLOAT_EQ(s.alert2->Q.back().seconds, 2);
    }
  }
}

TEST_F(FenceOffline, ReadyIsNotQueuedWhileTwoAlertsAlreadyWait) {
  auto p = racetest::localPlayer({2.5f, 0, -3.5f});
  s.gm->PlayerTransform = p.pc;
  Object_Fence* fence = makeFence();
  step();
  // Two alerts are waiting when tick 0 comes, an even tick that would otherwise queue "Ready".
  s.alert2->addText("one", 2);
  s.alert2->addText("two", 2);
  untilTicks(fence, 1);
  EXPECT_EQ(racetest::queued(s.alert2), (std::vector<std::string>{"one", "two"}));
  s.alert2->Q.pop_back();
  // Three ticks take in tick 1, which is odd and queues nothing, and tick 2, which finds only one
  // alert waiting.
  untilTicks(fence, 3);
  EXPECT_EQ(count(s.alert2, text("Ready")), 1) << "with one waiting, Ready still comes";
}

TEST_F(FenceOffline, WithoutALocalPlayerTheFenceCountsAndShowsNothing) {
  Object_Fence* fence = makeFence();
  step();
  // Five ticks include the even ones 0, 2 and 4, so "Ready" would have been queued three times if
  // a player were there.
  untilTicks(fence, 5);
  EXPECT_TRUE(s.alert2->Q.empty());
}

// ---- several clients ----

struct Room {
  Room()
      : h([] {
          harness::Options o;
          o.clients = 3;
          o.setUp = [](eng::World& w, int) { racetest::buildScene(w); };
          // The scene templates are registered while the options are built, so they are in place
          // before the harness makes its worlds.
          scene::registerAll();
          return o;
        }()) {}

  // Joining takes two waits, since a room can be entered only once the connection stands. Returns
  // false if either state isn't reached.
  bool enter(int i) {
    auto settings = h.connectSettings();
    h.in(i, [&] { net::connect(settings, "1.1"); });
    if (!h.runUntil([&] { return h.in(i, [] { return net::connected(); }); })) return false;
    h.in(i, [] { net::joinOrCreateRoom("race", {}); });
    return h.runUntil([&] { return h.in(i, [] { return net::inRoom(); }); });
  }
  Object_Fence* fence(int i) { return fenceIn(h.world(i)); }
  int starts(int i) {
    return h.in(i, [] { return count(ViewManager::VM->AlertText.get(), text("Start")); });
  }
  GameManager& gm(int i) {
    // Looked up inside the client's own world, because the static GM stands for a different
    // manager in each world.
    return *h.in(i, [] { return GameManager::GM.get().get(); });
  }

  harness::Harness h;
};

TEST(FenceRoom, ALaterCopyStartsAtTheMastersMomentAndLosesItsFenceWithIt) {
  Room r;
  ASSERT_TRUE(r.enter(0));
  r.h.run(1.5);  // the master flag comes with the game manager's tick
  ASSERT_TRUE(r.gm(0).Master);
  r.h.in(0, [] { net::instantiateRoomObject("Map/Fence", {1, 0, 0}, eng::Quat{}, 0); });
  const double made = r.h.now();
  // Gives the master's count a lead of two seconds, so that its moment and the joiner's own can be
  // told apart.
  r.h.run(2);
  ASSERT_TRUE(r.enter(1)) << "the late joiner gets the standing fence from the room";
  ASSERT_TRUE(r.fence(1));
  r.h.run(0.1);
  EXPECT_TRUE(r.gm(1).Wait);

  ASSERT_TRUE(r.h.runUntil([&] { return r.starts(1) > 0; }, 15));
  const double started = r.h.now();
  // The joiner's own count would end 11 s or more after the fence was made, well outside the
  // tolerance.
  EXPECT_NEAR(started - made, 9, 0.3) << "the master's count decides, not the joiner's";
  // Its own counter is still short of the start tick, so the announcement must have come from the
  // master. If the copy is gone already, 0 is compared instead.
  EXPECT_LT(r.fence(1) ? r.fence(1)->i : 0, Object_Fence::kStartTick);
  r.h.run(0.2);
  EXPECT_FALSE(r.fence(0));
  EXPECT_FALSE(r.fence(1)) << "the master's removal takes every copy";
  EXPECT_FALSE(r.gm(1).Wait);
  EXPECT_EQ(r.starts(0), 1);
  EXPECT_EQ(r.starts(1), 1);

  // The third client joins after the removal and must find neither a fence nor a waiting state, so
  // it can race at once.
  ASSERT_TRUE(r.enter(2));
  r.h.run(1);
  EXPECT_FALSE(r.fence(2)) << "a client joining after the start never sees the fence";
  EXPECT_FALSE(r.gm(2).Wait);
}

TEST(FenceRoom, AfterAHandOverTheNewMastersOwnCountDecides) {
  Room r;
  ASSERT_TRUE(r.enter(0));
  r.h.run(1.5);
  r.h.in(0, [] { net::instantiateRoomObject("Map/Fence", {1, 0, 0}, eng::Quat{}, 0); });
  const double made = r.h.now();
  r.h.run(2);
  ASSERT_TRUE(r.enter(1));
  // The second client's copy starts counting about now, two seconds or more behind the first, and
  // this is the moment the new master's start is measured from.
  const double joined = r.h.now();
  r.h.run(2);
  r.h.removeWorld(0);  // the master quits while the fence stands
  ASSERT_TRUE(r.h.runUntil([&] { return r.h.in(1, [] { return net::isMasterClient(); }); }));
  ASSERT_TRUE(r.fence(1)) << "the fence belongs to the room, not to its maker";

  ASSERT_TRUE(r.h.runUntil([&] { return r.starts(1) > 0; }, 15));
  // The old master's count would have ended at 9 s. The new master doesn't take over that count,
  // so the start comes later than 10 s.
  EXPECT_GT(r.h.now() - made, 10) << "not at the old master's moment";
  EXPECT_NEAR(r.h.now() - joined, 9, 0.4) << "nine seconds after its own copy started";
  r.h.run(0.2);
  EXPECT_FALSE(r.fence(1));
}

TEST(FenceRoom, AStartCallFromAClientThatIsNotTheMasterIsDropped) {
  Room r;
  ASSERT_TRUE(r.enter(0));
  r.h.run(1.5);
  r.h.in(0, [] { net::instantiateRoomObject("Map/Fence", {1, 0, 0}, eng::Quat{}, 0); });
  ASSERT_TRUE(r.enter(1));
  r.h.run(0.5);
  Object_Fence* theirs = r.fence(1);
  ASSERT_TRUE(theirs);
  // Sent to all clients, the sender included. The call must be refused by who sent it, so even the
  // sender's own world shows no start.
  r.h.in(1, [&] { theirs->pv->rpc("AlertStart", net::Target::All); });
  r.h.run(0.5);
  EXPECT_EQ(r.starts(0), 0);
  EXPECT_EQ(r.starts(1), 0);
  // The refused call must not remove the fence either, so the master's count can go on.
  EXPECT_TRUE(r.fence(0));
}

}  // namespace
