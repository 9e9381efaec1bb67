// The hazards on one offline client: fires, the caster's own snake, spikes and
// their overlap rule, electric sparks, the rotate blocks, and the passive
// protections; the distance rule as each hazard follows it (or not).
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "match/world/Object_Cloud.h"
#include "match/world/Object_Electric.h"
#include "match/world/Object_Fire.h"
#include "match/world/Object_PlayerSnake.h"
#include "match/world/Object_RollerBox.h"
#include "match/world/Object_Spike.h"
#include "tests/world/world_fixture.h"

namespace {

using eng::GameObject;
using eng::Quat;
using eng::Vec3;
using worldtest::OfflineWorld;

// Half a second of real time is 16 of these frames exactly, so the fire's
// real-time ticks fall on frames without drift.
constexpr float kTickFrame = 1.0f / 32;

float yaw(const eng::Transform& t) {
  float y = t.eulerAngles().y;
  return y >= 359.99f ? y - 360 : y;
}

class Hazards : public OfflineWorld {
 protected:
  void SetUp() override {
    OfflineWorld::SetUp();
    testfloor::make(world, testfloor::kMazeFloor);
    gm->HM->hitpoint = 5;
    moveTo(home);
    runSeconds(1.1f);  // the camera's target depth is read
  }
  int hp() const { return gm->HM->hitpoint; }
  // The local player stands at p for two frames, then goes back home.
  void poke(Vec3 p, float dt = worldtest::kStep) {
    moveTo(p);
    world.frame(dt);
    world.frame(dt);
    moveTo(home);
    world.frame(dt);
    world.frame(dt);
  }
  GameObject* wall(Vec3 p) { return eng::instantiate("Map/Block_Normal", p, Quat{}); }
  // Frames of dt until `seconds` have passed, calling each(t) with the time
  // since the start after every frame.
  void frames(float seconds, float dt, const std::function<void(double)>& each) {
    const double t0 = world.frameTime();
    while (world.frameTime() - t0 < seconds - 1e-6) {
      world.frame(dt);
      each(world.frameTime() - t0);
    }
  }

  Vec3 home{-6, 0, 5};
};

// ---------------- fire ----------------

TEST_F(Hazards, AFireJumpsEveryFourSecondsAndBurnsForTheFirstTwoAndAHalf) {
  GameObject* o = eng::instantiate("Map/Fire", {0, 0, 6}, Quat{});
  auto* fire = o->getComponent<Object_Fire>();
  std::vector<double> jumps;
  std::vector<std::pair<double, bool>> burning;  // (time, trigger on)
  float z = 6;
  frames(12.9f, kTickFrame, [&](double t) {
    if (o->transform().position().z != z) {
      z = o->transform().position().z;
      jumps.push_back(t);
    }
    burning.emplace_back(t, fire->SC->enabled());
  });
  ASSERT_EQ(jumps.size(), 3u) << "nothing in its way: it jumps a cell each time";
  for (size_t i = 0; i < jumps.size(); ++i)
    EXPECT_NEAR(jumps[i], 4.0 * static_cast<double>(i + 1), kTickFrame + 1e-6) << "jump " << i;
  EXPECT_FLOAT_EQ(z, 9);
  EXPECT_TRUE(fire->find);
  for (const auto& [t, on] : burning) {
    if (t < jumps[0]) continue;
    const double since = std::fmod(t - jumps[0], 4.0);
    if (since < 2.5 - 0.05) {
      EXPECT_TRUE(on) << "at " << t;
    } else if (since > 2.5 + 0.05 && since < 4.0 - 0.05) {
      EXPECT_FALSE(on) << "at " << t;
    }
  }
}

TEST_F(Hazards, AFireTurnsAQuarterAtAWallBeforeItsFirstJumpAndRightRoundAfter) {
  // Facing a wall half a cell ahead from the start.
  GameObject* fresh = eng::instantiate("Map/Fire", {0, 0, 6}, Quat{});
  wall({0, 0, 7});
  // A wall a cell and a half ahead: first a jump, then the same wall is close.
  GameObject* walker = eng::instantiate("Map/Fire", {4, 0, 6}, Quat{});
  wall({4, 0, 8});

  frames(4.1f, kTickFrame, [](double) {});
  EXPECT_NEAR(yaw(fresh->transform()), 90, 0.01f) << "a quarter to the right";
  EXPECT_EQ(fresh->transform().position(), (Vec3{0, 0, 6})) << "a turn stays in its cell";
  EXPECT_EQ(walker->transform().position(), (Vec3{4, 0, 7}));

  frames(4, kTickFrame, [](double) {});
  EXPECT_NEAR(yaw(walker->transform()), 180, 0.01f) << "after a jump it turns right round";
  EXPECT_EQ(walker->transform().position(), (Vec3{4, 0, 7}));
  EXPECT_NEAR(fresh->transform().position().x, 1, 1e-5f) << "then it jumps the way it turned";

  frames(4, kTickFrame, [](double) {});
  EXPECT_NEAR(walker->transform().position().z, 6, 1e-5f) << "it patrols back down its corridor";
}

TEST_F(Hazards, AFireHurtsOnlyAfterItsFirstJumpAndOncePerTick) {
  GameObject* o = eng::instantiate("Map/Fire", {0, 0, 6}, Quat{});
  frames(1, kTickFrame, [](double) {});
  poke(o->transform().position(), kTickFrame);
  EXPECT_EQ(hp(), 5) << "a fire that has not jumped never hurts, even burning";

  double jumped = -1;
  frames(3.5f, kTickFrame, [&](double t) {
    if (jumped < 0 && o->transform().position().z == 7) jumped = t;
  });
  ASSERT_GT(jumped, 0);
  const Vec3 at = o->transform().position();
  poke(at, kTickFrame);
  EXPECT_EQ(hp(), 4);
  poke(at, kTickFrame);
  EXPECT_EQ(hp(), 4) << "the same tick hurts once";
  frames(0.5f, kTickFrame, [](double) {});
  poke(at, kTickFrame);
  EXPECT_EQ(hp(), 3) << "the next tick may hurt again";
}

// ---------------- snake (the caster's own) ----------------

TEST_F(Hazards, ASnakeTurnsRightAtEveryObstacleAndNeverHurtsItsCaster) {
  // A closed square of two by two open cells, x 0..1, z 5..6.
  for (int x = -1; x <= 2; ++x) {
    wall({static_cast<float>(x), 0, 4});
    wall({static_cast<float>(x), 0, 7});
  }
  for (int z = 5; z <= 6; ++z) {
    wall({-1, 0, static_cast<float>(z)});
    wall({2, 0, static_cast<float>(z)});
  }
  GameObject* o = net::instantiate("Map/Player_Snake", {0, 0, 5}, Quat{}, 0);
  ASSERT_NE(o, nullptr);
  auto* snake = o->getComponent<Object_PlayerSnake>();
  home = {0.6f, 0, 6.3f};  // the caster stands in its round
  moveTo(home);
  std::vector<int> turns;
  int last = snake->direction;
  frames(10, worldtest::kStep, [&](double) {
    if (snake->direction != last) {
      last = snake->direction;
      turns.push_back(last);
      EXPECT_NEAR(yaw(o->transform()), static_cast<float>(last), 0.01f);
      EXPECT_LT(eng::angle(snake->icon->transform().rotation(), Quat::euler(snake->v)), 0.01f)
          << "the marker keeps its look";
    }
  });
  ASSERT_GE(turns.size(), 4u);
  EXPECT_EQ(std::vector<int>(turns.begin(), turns.begin() + 4), (std::vector<int>{90, 180, 270, 0}))
      << "a quarter right at each wall, back to the first heading after four";
  EXPECT_EQ(hp(), 5) << "the caster's own client ignores his snake";
  EXPECT_TRUE(snake->Alli->activeSelf());
  EXPECT_FALSE(snake->Enemy->activeSelf());
  EXPECT_EQ(snake->icon.get(), snake->Alli.get());
}

// ---------------- spikes ----------------

TEST_F(Hazards, ASpikeSinksRestsThrustsAndRestsHalfAsLongAtTheTop) {
  GameObject* holder = eng::instantiate("Map/Spike", {0, 0, 6}, Quat{});
  step();
  auto* spike = holder->transform().child(0)->gameObject().getComponent<Object_Spike>();
  ASSERT_NE(spike, nullptr);
  EXPECT_GE(spike->waittime2, Object_Spike::kMinPause);
  EXPECT_LE(spike->waittime2, Object_Spike::kMaxPause);
  spike->waittime2 = 0.2f;
  spike->BC->setEnabled(false);
  const unsigned sounds = spike->AS->playCount();

  struct Change {
    double t;
    bool down, wait;
    float y;
    bool sting;
    unsigned sounds;
  };
  std::vector<Change> changes;
  bool down = spike->down, waiting = spike->wait;
  frames(4, worldtest::kStep, [&](double t) {
    if (spike->down != down || spike->wait != waiting) {
      down = spike->down;
      waiting = spike->wait;
      changes.push_back(
          {t, down, waiting, spike->transform().position().y, spike->BC->enabled(), spike->AS->playCount()});
    }
  });
  ASSERT_GE(changes.size(), 5u);
  const float dt = worldtest::kStep;
  // Bottom: clamped one unit down after about a second of sinking.
  EXPECT_TRUE(changes[0].down && changes[0].wait);
  EXPECT_NEAR(changes[0].t, 1.0, 2 * dt);
  EXPECT_FLOAT_EQ(changes[0].y, spike->oPosY - 1);
  EXPECT_FALSE(changes[0].sting);
  // Thrust: after the 0.2-s pause, with its sound.
  EXPECT_TRUE(changes[1].down && !changes[1].wait);
  EXPECT_NEAR(changes[1].t - changes[0].t, 0.2, dt + 1e-4);
  EXPECT_EQ(changes[1].sounds, sounds + 1);
  // Top: the sting goes on; three times the sinking speed.
  EXPECT_TRUE(!changes[2].down && changes[2].wait);
  EXPECT_NEAR(changes[2].t - changes[1].t, 1.05 / 3, 2 * dt);
  EXPECT_GE(changes[2].y, spike->oPosY + Object_Spike::kTopMargin);
  EXPECT_TRUE(changes[2].sting);
  // Half the pause at the top, then sinking again.
  EXPECT_TRUE(!changes[3].down && !changes[3].wait);
  EXPECT_NEAR(changes[3].t - changes[2].t, 0.1, dt + 1e-4);
  EXPECT_TRUE(changes[4].down && changes[4].wait);
  EXPECT_EQ(changes[4].sounds, sounds + 1) << "one sound per cycle";
  EXPECT_EQ(spike->transform().position().x, 0) << "only the height changes";
  EXPECT_EQ(spike->transform().position().z, 6);
}

TEST_F(Hazards, ASpikeGroupCastOntoAnOlderSpikeRemovesItselfAndTheOlderStays) {
  eng::Ref<GameObject> old = eng::instantiate("Map/Spike", {0, 0, 8}, Quat{});
  runSeconds(3.2f);
  eng::Ref<GameObject> cast = net::instantiate("Map/Player_Spike", {0.1f, 0, 8.1f}, Quat{}, 0);
  ASSERT_TRUE(cast);
  runSeconds(0.2f);
  EXPECT_FALSE(cast) << "the caster's client removes its group";
  EXPECT_TRUE(old) << "a spike past its first 3 s ignores the overlap";

  // Two groups cast onto each other within 3 s both go; so does a maze spike
  // laid onto a fresh one, on every client that sees it.
  eng::Ref<GameObject> a = net::instantiate("Map/Player_Spike", {4, 0, 8}, Quat{}, 0);
  eng::Ref<GameObject> b = net::instantiate("Map/Player_Spike", {4.2f, 0, 8}, Quat{}, 0);
  eng::Ref<GameObject> c = eng::instantiate("Map/Spike", {8, 0, 8}, Quat{});
  eng::Ref<GameObject> d = eng::instantiate("Map/Spike", {8, 0, 8.3f}, Quat{});
  runSeconds(0.2f);
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
  EXPECT_FALSE(c);
  EXPECT_FALSE(d);

  // Spikes of one holder, and of neighbouring cells, never touch.
  eng::Ref<GameObject> e = eng::instantiate("Map/Spike", {12, 0, 8}, Quat{});
  eng::Ref<GameObject> f = eng::instantiate("Map/Spike", {13, 0, 8}, Quat{});
  eng::Ref<GameObject> g = eng::instantiate("Map/Spike", {12, 0, 9}, Quat{});
  runSeconds(3.5f);
  EXPECT_TRUE(e && f && g);
}

// ---------------- electric sparks ----------------

TEST_F(Hazards, ASparkTurnsRightOrTheFastOneLeftAtEachWall) {
  struct Case {
    const char* path;
    int start;  // the heading it starts with (-1: the template's)
    std::vector<int> turns;
  };
  const Case cases[] = {
      {"Map/Electric", -1, {90, 180, 270, 0}},
      {"Map/Electric2", -1, {270, 180, 90, 360}},
      // Still at 0, the fast spark's first left turn is 360, the same heading:
      // it runs on into the wall, and the next block turns it.
      {"Map/Electric2", 0, {360, 270}},
  };
  std::vector<Object_Electric*> sparks;
  std::vector<std::vector<int>> seen(std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const float x = 10.0f * static_cast<float>(i);
    wall({x, 0, 7});
    wall({x, 0, 8});
    wall({x + 1, 0, 6});
    wall({x, 0, 5});
    wall({x - 1, 0, 6});
    auto* s = eng::instantiate(cases[i].path, {x, 0, 6}, Quat{})->getComponent<Object_Electric>();
    if (cases[i].start >= 0) s->direction = cases[i].start;
    sparks.push_back(s);
  }
  std::vector<int> last;
  for (auto* s : sparks) last.push_back(s->direction);
  frames(8, worldtest::kStep, [&](double) {
    for (size_t i = 0; i < sparks.size(); ++i) {
      Object_Electric* s = sparks[i];
      if (s->direction == last[i]) continue;
      last[i] = s->direction;
      seen[i].push_back(s->direction);
      EXPECT_NEAR(yaw(s->transform()), static_cast<float>(s->direction % 360), 0.01f);
      EXPECT_LT(eng::angle(s->icon->transform().rotation(), Quat::euler(s->two ? s->v2 : s->v)), 0.01f);
    }
  });
  for (size_t i = 0; i < std::size(cases); ++i) {
    ASSERT_GE(seen[i].size(), cases[i].turns.size()) << cases[i].path << " " << cases[i].start;
    EXPECT_EQ(std::vector<int>(seen[i].begin(), seen[i].begin() + static_cast<long>(cases[i].turns.size())),
              cases[i].turns)
        << cases[i].path << " " << cases[i].start;
  }
}

// A hazard that hurts at most once a second: pokes every 0.1 s give the times
// of the hits; `protect` is set for the pokes in the given window.
TEST_F(Hazards, ASparkHurtsAtMostOnceASecondAndAProtectedTouchRestartsTheSecond) {
  GameObject* o = eng::instantiate("Map/Electric", {0, 0, 6}, Quat{});
  std::vector<double> hits;
  double protectFrom = -1;
  const double t0 = world.frameTime();
  for (int i = 0; i < 60; ++i) {
    const double t = world.frameTime() - t0;
    me->snakefriend = protectFrom >= 0 && t >= protectFrom && t < protectFrom + 0.15;
    const int before = hp();
    poke(o->transform().position());
    if (hp() < before) {
      hits.push_back(t);
      gm->HM->hitpoint = 5;
      if (hits.size() == 2) protectFrom = t + 1.0;
    }
    step(1);
  }
  me->snakefriend = false;
  ASSERT_GE(hits.size(), 3u);
  EXPECT_GE(hits[0], 0.9) << "its second starts at 0";
  EXPECT_LT(hits[0], 1.2);
  EXPECT_GE(hits[1] - hits[0], 0.95);
  EXPECT_LT(hits[1] - hits[0], 1.2);
  EXPECT_GE(hits[2] - hits[1], 1.95) << "the protected touch at one second restarted it";
}

// ---------------- rotate blocks ----------------

TEST_F(Hazards, ARotateBlockGlidesAlongXOrZWithLegsOfItsType) {
  struct Case {
    int type;
    bool alongX;
    float leg;
  };
  const Case cases[] = {{0, true, 4},  {1, true, 6},  {2, true, 8},
                        {3, false, 4}, {4, false, 6}, {5, false, 8}};
  std::vector<Object_RollerBox*> rollers;
  for (const Case& c : cases) {
    GameObject* o = eng::instantiate("Map/RotateBlock", {3.0f * c.type, 0, 6}, Quat{});
    ASSERT_EQ(o->tag(), "Block_Rotate");
    auto* r = o->getComponent<Object_RollerBox>();
    r->type = c.type;  // as the maze builder sets it
    rollers.push_back(r);
  }
  std::vector<double> flips(std::size(cases), -1);
  std::vector<Vec3> atFlip(std::size(cases));
  std::vector<unsigned> soundsAtFlip(std::size(cases));
  frames(8.5f, worldtest::kStep, [&](double t) {
    for (size_t i = 0; i < rollers.size(); ++i) {
      Object_RollerBox* r = rollers[i];
      if (flips[i] < 0 && r->direction == 1) {
        flips[i] = t;
        atFlip[i] = r->transform().position();
        soundsAtFlip[i] = r->AS->playCount();
      }
    }
  });
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    Object_RollerBox* r = rollers[i];
    const Vec3 p = r->vv[0];
    EXPECT_EQ(p, (Vec3{3.0f * c.type, 0, 6}));
    EXPECT_FLOAT_EQ(r->waittime, c.leg) << "type " << c.type;
    EXPECT_NEAR(flips[i], c.leg, 0.05) << "type " << c.type;
    const Vec3 moved = atFlip[i] - p;
    EXPECT_GT(c.alongX ? moved.x : moved.z, 0.95f) << "type " << c.type << ": one unit to the first side";
    EXPECT_FLOAT_EQ(c.alongX ? moved.z : moved.x, 0) << "type " << c.type;
    EXPECT_EQ(soundsAtFlip[i], 0u) << "type " << c.type << ": the first leg is silent";
    EXPECT_NEAR(yaw(r->transform()), c.alongX ? 270 : 0, 0.01f);
  }
  // The second leg of a 6-s type has begun with its sound and heads back.
  EXPECT_EQ(rollers[1]->AS->playCount(), 1u);
  EXPECT_LT(rollers[1]->transform().position().x, atFlip[1].x);
}

// ---------------- protections ----------------

TEST_F(Hazards, EachHazardSparesThePlayerItsPassiveProtects) {
  struct Case {
    const char* path;
    bool Player_Controller::*flag;
    float settle;                                      // seconds until it can hurt
    std::function<Vec3(GameObject&)> where;            // the point to touch
    std::function<bool(GameObject&)> ready = nullptr;  // (spikes) wait for this
  };
  auto self = [](GameObject& o) { return o.transform().position(); };
  auto spikeUp = [](GameObject& o) {
    auto* s = o.transform().child(0)->gameObject().getComponent<Object_Spike>();
    return !s->down && s->BC->enabled() && s->transform().position().y > -0.3f;
  };
  const Case cases[] = {
      {"Map/Fire", &Player_Controller::firefriend, 4.5f, self},
      {"Map/Spike", &Player_Controller::pricklefriend, 0,
       [](GameObject& o) { return o.transform().child(0)->position(); }, spikeUp},
      {"Map/RotateSpikeBlock", &Player_Controller::pricklefriend, 0,
       [](GameObject& o) { return o.transform().child(0)->position(); }},
      {"Map/Electric", &Player_Controller::snakefriend, 1.1f, self},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    eng::Ref<GameObject> o = eng::instantiate(c.path, {0, 0, 6}, Quat{});
    auto touch = [&] {
      if (c.ready)
        for (int i = 0; i < 300 && !c.ready(*o); ++i) step();
      poke(c.where(*o));
    };
    runSeconds(c.settle);
    me->*c.flag = true;
    touch();
    EXPECT_EQ(hp(), 5) << "protected";
    me->*c.flag = false;
    runSeconds(c.settle > 1 ? 1.1f : 0.6f);  // past a spark's restarted second, into the fire's next tick
    touch();
    EXPECT_EQ(hp(), 4) << "unprotected";
    gm->HM->hitpoint = 5;
    eng::destroy(o.get());
    step();
  }
}

TEST_F(Hazards, TheCastersOwnFireAndSpikeHurtHimTheFireAlertsHimButNeitherPays) {
  struct Case {
    const char* path;
    float settle;  // until it can hurt
    int spike;     // the child to touch, -1 for the object itself
    bool alert;
  };
  const Case cases[] = {{"Map/Player_Fire", 4.5f, -1, true}, {"Map/Player_Spike", 0, 0, false}};
  const Vec3 offSecond{-0.1f, 0, 0};  // over the first spike of a group, clear of the second
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ViewManager::VM->AlertText2->Q.clear();
    ViewManager::VM->AlertText2->UL->setText("");
    eng::Ref<GameObject> o = net::instantiate(c.path, {0, 0, 6}, Quat{}, 0);
    ASSERT_TRUE(o);
    runSeconds(c.settle);
    const int gold = gm->getGold();
    poke(c.spike < 0 ? o->transform().position() : o->transform().child(c.spike)->position() + offSecond);
    step(5);
    EXPECT_EQ(hp(), 4);
    EXPECT_EQ(worldtest::contains(worldtest::alerts(ViewManager::VM->AlertText2),
                                  me->PlayerName + worldtest::lang("damage")),
              c.alert);
    EXPECT_EQ(gm->getGold(), gold) << "no coin for one's own hit";
    gm->HM->hitpoint = 5;
    net::destroy(o.get());
    step();
  }
}

// ---------------- the distance rule ----------------

TEST_F(Hazards, MazeHazardsSleepFarFromTheCameraTargetAndCastOnesDoNot) {
  home = {-6, 0, 0};
  moveTo(home);
  runSeconds(1.1f);
  const float far = 20;  // exactly 20 ahead is far
  struct Watch {
    const char* path;
    bool cast;
    GameObject* o;
    Vec3 start;
  };
  std::vector<Watch> w;
  float x = 0;
  for (auto [path, cast] : std::initializer_list<std::pair<const char*, bool>>{{"Map/Fire", false},
                                                                               {"Map/Electric", false},
                                                                               {"Map/Spike", false},
                                                                               {"Map/RotateBlock", false},
                                                                               {"Map/Player_Snake", true},
                                                                               {"Map/UpDownWall", true}}) {
    const bool spike = std::string(path) == "Map/Spike";
    const Vec3 at{x, 0, far};
    GameObject* o = cast ? net::instantiate(path, at, Quat{}, 0) : eng::instantiate(path, at, Quat{});
    ASSERT_NE(o, nullptr) << path;
    eng::Transform& moving = spike ? *o->transform().child(0) : o->transform();
    w.push_back({path, cast, &moving.gameObject(), moving.position()});
    x += 3;
  }
  auto* cloud =
      net::instantiate("Map/Object_Cloud", {x, 1.5f, -far}, Quat{}, 0)->getComponent<Object_Cloud>();
  frames(4.6f, kTickFrame, [](double) {});
  for (const Watch& s : w) {
    if (s.cast)
      EXPECT_NE(s.o->transform().position(), s.start) << s.path << " has no distance rule";
    else
      EXPECT_EQ(s.o->transform().position(), s.start) << s.path << " sleeps while far";
  }
  EXPECT_GT(cloud->time, 4.5f) << "the cloud has no distance rule";

  home = {-6, 0, 2};  // now 18 behind them: near
  moveTo(home);
  frames(7, kTickFrame, [](double) {});
  for (const Watch& s : w)
    EXPECT_NE(s.o->transform().position(), s.start) << s.path << " wakes once the target is near";
}

}  // namespace
