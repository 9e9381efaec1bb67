// The cast hazards in a room: hits on other players paid to the caster, forged
// reward calls dropped, the snake's hit cool-down on the victim's client, the
// spike overlap rule across clients, the cloud's end, and the lifetime of cast
// objects.
#include <string>
#include <vector>

#include "match/world/Object_Cloud.h"
#include "match/world/Object_Fire.h"
#include "match/world/Object_PlayerSnake.h"
#include "match/world/Object_Skill_Destroy.h"
#include "match/world/Object_Spike.h"
#include "match/world/Object_UpDownWall.h"
#include "tests/world/world_fixture.h"

namespace {

using eng::GameObject;
using eng::Quat;
using eng::Vec3;
using worldtest::alerts;
using worldtest::contains;
using worldtest::lang;
using worldtest::Room;

// A room of n clients, two by default, in which client 0 casts and the others watch or get hurt.
// Each client has its own world and its own copies of the network objects, so the helpers take a
// client index and run their work inside that client through room.h.in.
class CastRoom : public ::testing::Test {
 protected:
  explicit CastRoom(int n = 2) : room(n) {}
  void SetUp() override {
    // The setup below dereferences every client's local player, so it first waits until all of
    // them exist.
    ASSERT_TRUE(room.h.runUntil([&] {
      for (int i = 0; i < room.h.size(); ++i)
        if (!room.local(i)) return false;
      return true;
    }));
    for (int i = 0; i < room.h.size(); ++i) {
      names.push_back(room.local(i)->PlayerName);
      room.h.in(i, [] {
        // A known starting health lets the tests state hit counts as absolute values, such as 4
        // after one hit.
        worldtest::gameManager()->HM->hitpoint = 5;
        testfloor::make(eng::World::current(), testfloor::kMazeFloor);
      });
    }
    room.h.run(4);  // the start's own alerts are over
    // Both the queue and the text on display are emptied, so that shown() later finds only alerts
    // raised by the test.
    room.h.each([](int) {
      ViewManager::VM->AlertText2->Q.clear();
      ViewManager::VM->AlertText2->UL->setText("");
    });
  }

  // Client `owner` casts a network object; its view id.
  int cast(int owner, const char* path, Vec3 at, Quat rot = {}) {
    return room.h.in(owner, [&] {
      GameObject* o = net::instantiate(path, at, rot, 0);
      // A failed instantiate gives 0, which callers can test for.
      return o ? o->getComponent<net::NetworkView>()->viewId() : 0;
    });
  }
  // Client i's copy of a network object (null if it has none).
  GameObject* copy(int i, int viewId) {
    // The search has to run inside client i, because the view id is the same on every client while
    // the object carrying it differs.
    return room.h.in(i, [&]() -> GameObject* {
      for (auto* v : worldtest::allOf<net::NetworkView>())
        if (v->viewId() == viewId) return &v->gameObject();
      return nullptr;
    });
  }
  // Waits until each client has its own copy, and returns false if that does not happen before
  // runUntil gives up.
  bool arrived(int viewId) {
    return room.h.runUntil([&] {
      for (int i = 0; i < room.h.size(); ++i)
        if (!copy(i, viewId)) return false;
      return true;
    });
  }
  int hp(int i) {
    return room.h.in(i, [] { return worldtest::gameManager()->HM->hitpoint; });
  }
  int gold(int i) {
    return room.h.in(i, [] { return worldtest::gameManager()->getGold(); });
  }
  // Looks for the victim's name directly followed by the damage text, in the language table's
  // wording, among client i's alerts.
  bool shown(int i, const std::string& victim) {
    return room.h.in(i,
                     [&] { return contains(alerts(ViewManager::VM->AlertText2), victim + lang("damage")); });
  }
  // Client i's local player stands at p for a few frames, then at `away`.
  void poke(int i, Vec3 p, Vec3 away) {
    Player_Controller* pc = room.local(i);
    room.h.in(i, [&] { pc->transform().setPosition(p); });
    room.h.step();
    room.h.step();
    // Leaving again, with two steps to take effect, ends the contact, so the next poke begins a
    // new one.
    room.h.in(i, [&] { pc->transform().setPosition(away); });
    room.h.step();
    room.h.step();
  }
  // World position of client i's copy, or of one of its children when childIndex is 0 or more. The
  // copy must exist, since it is not checked for null here.
  Vec3 where(int i, int viewId, int childIndex = -1) {
    GameObject* o = copy(i, viewId);
    return room.h.in(i, [&] {
      return childIndex < 0 ? o->transform().position() : o->transform().child(childIndex)->position();
    });
  }

  Room room;
  // Indexed by client: names[1] is the player of client 1.
  std::vector<std::string> names;
};

// The third client is neither caster nor victim, which a forged report needs.
class CastRoom3 : public CastRoom {
 protected:
  CastRoom3() : CastRoom(3) {}
};

TEST_F(CastRoom, HitsOnAnotherPlayerPayTheCasterAnAlertAndACoinEach) {
  const Vec3 away{-6, 0, 0};
  // The victim is moved aside before anything is cast, so the touches come from poke() at chosen
  // moments.
  room.h.in(1, [&] { room.local(1)->transform().setPosition(away); });
  const int snake = cast(0, "Map/Player_Snake", {0, 0, 4});
  const int spikes = cast(0, "Map/Player_Spike", {3, 0, 4});
  const int fire = cast(0, "Map/Player_Fire", {6, 0, 4});
  ASSERT_TRUE(arrived(snake) && arrived(spikes) && arrived(fire));
  const int before = gold(0);

  // The spikes stand up when they start; the first of the two is touched.
  poke(1, where(1, spikes, 0) + Vec3{-0.1f, 0, 0}, away);
  EXPECT_EQ(hp(1), 4) << "spike";
  room.h.run(2.2);  // the snake can hurt 2 s after it started
  // The position is read from client 1's own copy just before the touch, since the hit is taken on
  // the victim's client.
  poke(1, where(1, snake), away);
  EXPECT_EQ(hp(1), 3) << "snake";
  room.h.run(2.2);  // the fire has jumped
  poke(1, where(1, fire), away);
  EXPECT_EQ(hp(1), 2) << "fire";
  // Gives the victim's reports time to reach the caster before its gold and alerts are read.
  room.h.run(0.5);

  EXPECT_EQ(gold(0), before + 3) << "a coin for each hit";
  EXPECT_TRUE(shown(0, names[1]));
  EXPECT_FALSE(shown(1, names[1])) << "the victim's client shows no reward";
  EXPECT_EQ(hp(0), 5);
}

TEST_F(CastRoom3, ForgedRewardCallsOnTheCastHazardsAreDropped) {
  struct Case {
    const char* path;
    const char* call;
  };
  // Each hazard has its own name for the reward call, so the pairs must stay matched to their
  // prefabs.
  const Case cases[] = {{"Map/Player_Snake", "HittingPlayer"},
                        {"Map/Player_Fire", "HittingPlayer2"},
                        {"Map/Player_Spike", "HittingPlayer3"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    const int view = cast(0, c.path, {0, 0, 30});
    ASSERT_TRUE(arrived(view));
    const int before = gold(0);
    // Client 2 claims a hit on client 1's player, then on nobody.
    room.h.in(
        2, [&] { copy(2, view)->getComponent<net::NetworkView>()->rpc(c.call, net::Target::All, names[1]); });
    room.h.in(
        2, [&] { copy(2, view)->getComponent<net::NetworkView>()->rpc(c.call, net::Target::All, "nobody"); });
    // The forged calls need time to arrive; without this wait the two checks below would pass
    // before anything was delivered.
    room.h.run(0.3);
    EXPECT_FALSE(shown(0, names[1]));
    EXPECT_EQ(gold(0), before);
    // Client 1's own report pays.
    room.h.in(
        1, [&] { copy(1, view)->getComponent<net::NetworkView>()->rpc(c.call, net::Target::All, names[1]); });
    room.h.run(0.3);
    EXPECT_TRUE(shown(0, names[1]));
    EXPECT_EQ(gold(0), before + 1);
    // The owner removes the object, and the run that follows lets its last alert play out. The
    // alerts are then cleared on every client, as a leftover one from this case would make the
    // next case's first check for client 0 fail.
    room.h.in(0, [&] { net::destroy(copy(0, view)); });
    room.h.run(4);
    room.h.each([](int) {
      ViewManager::VM->AlertText2->Q.clear();
      ViewManager::VM->AlertText2->UL->setText("");
    });
  }
  // Checked once after the loop, so it proves at least one logged refusal on the caster's client,
  // not one per hazard.
  EXPECT_TRUE(room.logged(0, "whose player is not the victim it names"));
}

TEST_F(CastRoom, ASnakeHurtsAnotherPlayerAtMostOnceASecondAndAProtectedTouchRestartsIt) {
  const Vec3 away{-6, 0, 0};
  const int snake = cast(0, "Map/Player_Snake", {0, 0, 4});
  ASSERT_TRUE(arrived(snake));
  auto* onVictims = copy(1, snake)->getComponent<Object_PlayerSnake>();
  EXPECT_TRUE(onVictims->Enemy->activeSelf() && !onVictims->Alli->activeSelf())
      << "others see the enemy marker";
  EXPECT_EQ(onVictims->icon.get(), onVictims->Enemy.get());
  const double started = room.h.now();
  Player_Controller* victim = room.local(1);
  std::vector<double> hits;
  double protectFrom = -1;
  // Touches the snake over and over and records when health drops. The 7 s bound ends the loop if
  // hits stop coming; the size assertion then reports it.
  while (room.h.now() - started < 7 && hits.size() < 3) {
    const double t = room.h.now() - started;
    // The victim is protected for 0.15 s, beginning one second after the second hit. With that hit
    // at 3.0 the window is 4.0 to 4.15. A touch there does no damage but restarts the cool-down,
    // so the third hit comes at about 5.0 or later.
    room.h.in(1,
              [&] { victim->snakefriend = protectFrom >= 0 && t >= protectFrom && t < protectFrom + 0.15; });
    const int before = hp(1);
    poke(1, where(1, snake), away);
    if (hp(1) < before) {
      // t was read before the poke, so a recorded time is slightly early; the bounds below leave
      // room for that.
      hits.push_back(t);
      // Health is refilled after each hit, so the victim cannot run out of it and each drop is
      // measured from 5.
      room.h.in(1, [] { worldtest::gameManager()->HM->hitpoint = 5; });
      if (hits.size() == 2) protectFrom = t + 1.0;
    }
    room.h.run(0.03);
  }
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_GE(hits[0], 1.9) << "it counts from -1 to 1 first";
  EXPECT_LT(hits[0], 2.3);
  EXPECT_GE(hits[1] - hits[0], 0.95);
  EXPECT_LT(hits[1] - hits[0], 1.25);
  EXPECT_GE(hits[2] - hits[1], 1.95) << "the protected touch restarted the second";
}

TEST_F(CastRoom, ASpikeGroupOnAnOlderSpikeGoesByTheCastersNetworkDestroyOrByTheCopyAlone) {
  // An old maze spike on the caster's client only: the caster removes the group
  // from every client, the other client saw no overlap.
  room.h.in(0, [] { eng::instantiate("Map/Spike", {0, 0, 4}, Quat{}); });
  // One on the other client only: that client drops its own copy; the
  // caster's copy stays.
  room.h.in(1, [] { eng::instantiate("Map/Spike", {6, 0, 4}, Quat{}); });
  // Lets the local spikes age, so that they count as the older ones when the groups are cast
  // beside them.
  room.h.run(3.2);
  // Each group is placed 0.1 from one of the local spikes: the first overlaps on client 0 only,
  // the second on client 1 only.
  const int first = cast(0, "Map/Player_Spike", {0.1f, 0, 4});
  const int second = cast(0, "Map/Player_Spike", {6.1f, 0, 4});
  ASSERT_NE(first, 0);
  room.h.run(1);
  EXPECT_EQ(copy(0, first), nullptr);
  EXPECT_EQ(copy(1, first), nullptr) << "removed over the network";
  EXPECT_NE(copy(0, second), nullptr) << "the caster saw no overlap";
  EXPECT_EQ(copy(1, second), nullptr);
  // Client 1 must drop its copy locally; asking for a network destroy of an object it does not own
  // would leave this message in its log.
  EXPECT_FALSE(room.logged(1, "only the owner"));
}

TEST_F(CastRoom, ACloudFadesAndOnlyItsOwnerRemovesIt) {
  const int cloud = cast(0, "Map/Object_Cloud", {0, 1.5f, 4});
  ASSERT_TRUE(arrived(cloud));
  // Looks the copy up afresh on every call and gives null once it is gone, so no pointer is held
  // across the cloud's removal.
  auto cloudOn = [&](int i) {
    GameObject* o = copy(i, cloud);
    return o ? o->getComponent<Object_Cloud>() : nullptr;
  };
  // The other client's copy began a little before the owner's runs out.
  room.h.in(1, [&] { cloudOn(1)->time += 0.5f; });
  room.h.run(5.1);
  EXPECT_GT(cloudOn(0)->SR->color.a, 0.98f) << "faded in";
  const float steady = cloudOn(0)->SR->color.a;
  room.h.run(7.5);
  EXPECT_FLOAT_EQ(cloudOn(0)->SR->color.a, steady) << "unchanged from 5 s to 13 s";
  // The wait also ends if client 1's copy disappears, so a copy removed too early fails at the
  // next assertion instead of being dereferenced.
  ASSERT_TRUE(room.h.runUntil([&] { return !cloudOn(1) || !cloudOn(1)->s; }));
  ASSERT_NE(cloudOn(1), nullptr) << "the other client's copy reached 16 s first";
  EXPECT_EQ(cloudOn(1)->SR->color.a, 0) << "hidden";
  ASSERT_NE(cloudOn(0), nullptr) << "the owner's copy still runs";
  EXPECT_LT(cloudOn(0)->time, Object_Cloud::kLifetime);
  EXPECT_LT(cloudOn(0)->SR->color.a, 0.2f) << "fading out";
  // Client 1's copy had run out but stayed in place, hidden. It goes when the owner's copy ends
  // and takes both away.
  ASSERT_TRUE(room.h.runUntil([&] { return !cloudOn(0) && !cloudOn(1); }, 2));
}

TEST_F(CastRoom, CastObjectsGoFromEveryClientJustOverAMinuteAfterTheyStartedOnTheOwners) {
  const char* paths[] = {"Map/Player_Snake", "Map/Player_Spike", "Map/Player_Fire", "Map/UpDownWall"};
  std::vector<int> views;
  // The casts stand 4 apart along x, so that they do not share a spot.
  float x = 0;
  for (const char* p : paths) {
    views.push_back(cast(0, p, {x, 0, 40}));
    x += 4;
  }
  for (int v : views) ASSERT_TRUE(arrived(v));
  for (size_t k = 0; k < views.size(); ++k) {
    SCOPED_TRACE(paths[k]);
    GameObject* own = copy(0, views[k]);
    auto* life = own->getComponent<Object_Skill_Destroy>();
    ASSERT_NE(life, nullptr);
    EXPECT_EQ(life->Destroytime, 60);
    // Only the owner's copy carries the timer; one on another client would compete with it over
    // when the object ends.
    EXPECT_EQ(copy(1, views[k])->getComponent<Object_Skill_Destroy>(), nullptr)
        << "the other copies leave the decision to the owner";
  }
  // The clock starts after the copies have arrived, when the objects are already a little old,
  // hence the limit of 59.9 and not 60 below.
  const double started = room.h.now();
  room.h.run(59.8);
  for (int v : views) EXPECT_NE(copy(1, v), nullptr);
  ASSERT_TRUE(room.h.runUntil([&] { return copy(0, views[0]) == nullptr; }, 1));
  EXPECT_GT(room.h.now() - started, 59.9);
  // The four timers need not end in the same step, and the removal has to travel to client 1, so
  // up to one more second is allowed.
  ASSERT_TRUE(room.h.runUntil(
      [&] {
        for (int v : views)
          if (copy(0, v) || copy(1, v)) return false;
        return true;
      },
      1));
}

TEST_F(CastRoom, AMovingWallRisesForSixSecondsAndSinksForThreeOnEveryClient) {
  const int wall = cast(0, "Map/UpDownWall", {0, -1, 4}, Quat::euler(0, 90, 0));
  ASSERT_TRUE(arrived(wall));
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    GameObject* o = copy(i, wall);
    auto* w = o->getComponent<Object_UpDownWall>();
    EXPECT_GE(w->AS->playCount(), 1u) << "its sound plays at its very first step";
    // The wall was placed at y = -1, so its upper target is -1 + 1.5 = 0.5 and its lower one -1 -
    // 0.5 = -1.5.
    EXPECT_NEAR(w->vv[1].y, 0.5f, 1e-5f);
    EXPECT_NEAR(w->vv[2].y, -1.5f, 1e-5f);
    EXPECT_LT(eng::angle(o->transform().rotation(), Quat::euler(0, 90, 0)), 0.01f);
  }
  struct Trace {
    // -1 marks a turn not seen yet; the loop below relies on it to record each turn once, the
    // second only after the first.
    double flip1 = -1, flip2 = -1;
    float topY = 0, bottomY = 0;
  };
  Trace trace[2];
  const double t0 = room.h.now();
  // Ten seconds cover the rise of 6 and the sinking of 3, then the start of the next rise, which
  // gives the third sound.
  while (room.h.now() - t0 < 10) {
    room.h.step();
    for (int i = 0; i < 2; ++i) {
      auto* w = copy(i, wall)->getComponent<Object_UpDownWall>();
      const float y = room.h.in(i, [&] { return w->transform().position().y; });
      if (trace[i].flip1 < 0 && w->direction == 1) {
        trace[i].flip1 = room.h.now() - t0;
        trace[i].topY = y;
      } else if (trace[i].flip1 >= 0 && trace[i].flip2 < 0 && w->direction == 0) {
        trace[i].flip2 = room.h.now() - t0;
        trace[i].bottomY = y;
      }
    }
  }
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    // The difference between the two turns does not depend on when a copy started, so it can be
    // checked on both clients.
    EXPECT_NEAR(trace[i].flip2 - trace[i].flip1, 3.0, 0.05) << "sinks for half as long";
    EXPECT_NEAR(trace[i].topY, 0.5f, 0.01f) << "glides up toward 1.5 above its placed height";
    EXPECT_NEAR(trace[i].bottomY, -1.5f, 0.01f) << "and down toward 0.5 below it";
    EXPECT_EQ(copy(i, wall)->getComponent<Object_UpDownWall>()->AS->playCount(), 3u)
        << "a sound at the start of each phase";
  }
  // t0 is the same for both copies though they need not have started together, so the absolute
  // time is checked on the owner's copy alone.
  EXPECT_NEAR(trace[0].flip1, 6.0, 0.1) << "the owner's copy rises for 6 s";
}

}  // namespace
