/*
 * Runs small worlds frame by frame and checks when components hear their callbacks, when destroyed
 * objects really go, how routines and named calls are timed, and how scenes, templates,
 * transforms, random draws and animator exits behave. Components append short strings such as
 * "a:start" to one shared list, and the tests compare its order or count its entries. World tests
 * enter a World::Scope before they use the engine's free functions. Much of the work is deferred,
 * so a test requests something, runs a frame and only then looks for the result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/engine/engine.h"

namespace {

// Kept outside the components so that entries, the destroy ones above all, can still be read once
// their writer is gone.
std::vector<std::string> g_events;
int g_loopSteps = 0;  // every Probe::Loop step, readable after the probe is gone

// Logs its rare callbacks but only counts its fixed steps and frames, so the list stays short
// enough to compare whole.
class Probe : public eng::Component {
 public:
  std::string id;
  void onCreate() override { g_events.push_back(id + ":create"); }
  void onStart() override { g_events.push_back(id + ":start"); }
  void onEnable() override { g_events.push_back(id + ":enable"); }
  void onDisable() override { g_events.push_back(id + ":disable"); }
  void onFixedUpdate() override { ++fixedSteps; }
  void onUpdate() override { ++frames; }
  void onDestroy() override { g_events.push_back(id + ":destroy"); }
  void Ping() { g_events.push_back(id + ":ping"); }
  void Say(const std::string& s) { g_events.push_back(id + ":" + s); }
  // Counts before it waits, so starting it already gives one step. It has no end of its own: it
  // stops only when the engine drops it with its owner.
  eng::Routine Loop() {
    while (true) {
      ++loopSteps;
      ++g_loopSteps;
      co_await eng::nextFixedStep();
    }
  }
  int fixedSteps = 0, frames = 0, loopSteps = 0;
  // C++ can't look up a method by its name at run time, so this table is what links the strings
  // given to call, invoke and startRoutine to the methods. A new method to be reached by name
  // needs an entry.
  ENG_METHODS(Probe, ENG_METHOD(Ping), ENG_METHOD(Say), ENG_METHOD(Loop))
};

// Gives each test a fresh world. With its step of 0.02 s, frame(0.02f) runs one fixed step and
// frame(0.06f) three, and many expected counts rest on that.
class LifecycleTest : public ::testing::Test {
 protected:
  // Clearing before the test also drops anything the previous world logged while it was torn down.
  // g_loopSteps isn't reset, so tests must compare differences of it.
  void SetUp() override { g_events.clear(); }
  eng::World world{eng::WorldConfig{"test", 0.02f, 1.0f / 3, 7, false}};
};

TEST_F(LifecycleTest, CreateRunsAtOnceStartWaitsForTheCreatorToReturn) {
  eng::World::Scope s(world);
  auto* o = world.createObject("a");
  auto* p = o->addComponent<Probe>();
  p->id = "a";  // set after create: create already ran with an empty id
  EXPECT_EQ(g_events, (std::vector<std::string>{":create", ":enable"}));
  world.frame(0.02f);
  // The fixed step and the update of this frame are counted without an entry, so the start stays
  // last in the list.
  EXPECT_EQ(g_events.back(), "a:start");
  EXPECT_EQ(p->fixedSteps, 1);
  EXPECT_EQ(p->frames, 1);
}

TEST_F(LifecycleTest, InactiveObjectIsCreatedWhenFirstActivated) {
  eng::World::Scope s(world);
  auto* o = world.createObject("a");
  o->setActive(false);
  auto* p = o->addComponent<Probe>();
  // In time here: create hasn't run on the inactive object, so its entry carries the id, unlike in
  // the test above.
  p->id = "a";
  world.frame(0.02f);
  EXPECT_TRUE(g_events.empty());
  o->setActive(true);
  world.frame(0.02f);
  EXPECT_EQ(g_events, (std::vector<std::string>{"a:create", "a:enable", "a:start"}));
}

TEST_F(LifecycleTest, HandlesReadNullAfterTheEndOfTheFrame) {
  eng::World::Scope s(world);
  auto* o = world.createObject("a");
  auto* p = o->addComponent<Probe>();
  eng::Ref<eng::GameObject> ro(o);
  eng::Ref<Probe> rp(p);
  world.destroy(o);
  world.destroy(o);  // twice is fine
  // Destroying is only a request until the frame ends, so the handle still holds.
  EXPECT_TRUE(ro);
  world.frame(0.02f);
  EXPECT_FALSE(ro);
  EXPECT_FALSE(rp);
  // Using an emptied handle throws, so a stale reference shows up as an exception and not as a
  // read of freed memory.
  EXPECT_THROW(rp->Ping(), eng::NullHandle);
}

TEST_F(LifecycleTest, CallsByNameRunInFixedStepTimeAndEndWithTheObject) {
  eng::World::Scope s(world);
  auto* o = world.createObject("a");
  auto* p = o->addComponent<Probe>();
  p->id = "a";
  p->invokeRepeating("Ping", 0.1f, 0.1f);
  // Pings fall due at 0.1, 0.2 and 0.3 s. Stopping at 0.35 keeps the count clear of rounding
  // around a due time.
  world.runFor(0.35f, 0.01f);
  EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "a:ping"), 3);
  world.destroy(o);
  // The object goes with the first of these frames, at 0.36 s, before the fourth ping would be due
  // at 0.4 s.
  world.runFor(0.5f, 0.01f);
  EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "a:ping"), 3);
}

TEST_F(LifecycleTest, CallByNameChecksTheArgumentType) {
  eng::World::Scope s(world);
  auto* p = world.createObject("a")->addComponent<Probe>();
  p->id = "a";
  EXPECT_TRUE(p->call("Say", std::string("hi")));
  // A wrong argument type and an unknown name are both refused with false; the last entry checked
  // below shows that neither ran anything.
  EXPECT_FALSE(p->call("Say", 3));
  EXPECT_FALSE(p->call("Nope"));
  EXPECT_EQ(g_events.back(), "a:hi");
}

TEST_F(LifecycleTest, RoutineRunsFirstStepAtOnceThenOncePerFixedStep) {
  eng::World::Scope s(world);
  auto* p = world.createObject("a")->addComponent<Probe>();
  p->startRoutine("Loop");
  EXPECT_EQ(p->loopSteps, 1);
  world.frame(0.02f);
  EXPECT_EQ(p->loopSteps, 2);
  // Twice the step length gives two fixed steps, so the count goes from 2 to 4.
  world.frame(0.04f);
  EXPECT_EQ(p->loopSteps, 4);
}

}  // namespace

namespace {

// ---- start, destroy and handles ----

class Spawner : public eng::Component {
 public:
  std::string id;
  void onCreate() override { g_events.push_back(id + ":create"); }
  void onStart() override { g_events.push_back(id + ":start"); }
  void onFixedUpdate() override {
    // Skips the entry when the last one is its own, so a lone component leaves one line however
    // many steps it runs. With several taking turns, each step is still logged.
    if (g_events.empty() || g_events.back() != id + ":fixed") g_events.push_back(id + ":fixed");
  }
};

TEST_F(LifecycleTest, SceneLoadRunsEveryCreateBeforeAnyStart) {
  // Registered without a world, so the scenes in these tests take numbers of their own: 40, 41 and
  // 42.
  eng::Scenes::add(40, [](eng::World& w) {
    for (const char* n : {"a", "b", "c"}) {
      auto* o = w.createObject(n);
      o->addComponent<Spawner>()->id = n;  // set before the scene is born
    }
  });
  eng::World::Scope s(world);
  world.loadSceneNow(40);
  // The ids are already in the entries, so create waited until the scene's builder had returned;
  // on an object made outside a builder it runs inside addComponent.
  EXPECT_EQ(g_events, (std::vector<std::string>{"a:create", "b:create", "c:create"}));
  world.frame(0.02f);
  // All starts come before the first fixed step, so a component may count on its neighbours having
  // started.
  EXPECT_EQ(g_events, (std::vector<std::string>{"a:create", "b:create", "c:create", "a:start", "b:start",
                                                "c:start", "a:fixed", "b:fixed", "c:fixed"}));
}

TEST_F(LifecycleTest, ObjectsMadeWhileATemplateIsBuiltAreAllBorn) {
  eng::Templates::add("Test/Inner",
                      [](eng::GameObject& root) { root.addComponent<Spawner>()->id = "inner"; });
  eng::Templates::add("Test/Outer", [](eng::GameObject& root) {
    root.addComponent<Spawner>()->id = "outer";
    // A template that makes another one beside itself (no parent) and a loose object.
    eng::instantiate("Test/Inner", {5, 0, 0}, {});
    eng::createObject("loose")->addComponent<Spawner>()->id = "loose";
  });
  eng::World::Scope s(world);
  auto* outer = eng::instantiate("Test/Outer", {0, 0, 0}, {});
  ASSERT_TRUE(outer);
  // Birth is held back until the builders have set the ids, then follows the order of making, for
  // the nested template and the loose object too.
  EXPECT_EQ(g_events, (std::vector<std::string>{"outer:create", "inner:create", "loose:create"}));
  world.frame(0.02f);
  // Exactly one start each: neither forgotten by the outer build nor born a second time by it.
  EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "inner:start"), 1);
  EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "loose:start"), 1);
  // The object is named after the last part of its template path.
  ASSERT_TRUE(world.find("Inner"));
  EXPECT_EQ(world.find("Inner")->transform().position(), (eng::Vec3{5, 0, 0}));
}

TEST_F(LifecycleTest, AMissingTemplatePathIsLoggedAndYieldsNull) {
  std::vector<std::string> lines;
  // The view is copied into a string because its text may not outlive the call.
  world.setLogSink([&](eng::LogLevel, std::string_view m) { lines.emplace_back(m); });
  eng::World::Scope s(world);
  EXPECT_EQ(eng::instantiate("Map/NoSuchThing", {0, 0, 0}, {}), nullptr);
  EXPECT_EQ(eng::instantiate("Map/NoSuchThing", nullptr), nullptr);
  EXPECT_EQ(eng::instantiate("Map/NoSuchThing", nullptr, eng::Vec3{1, 2, 3}), nullptr);
  // One line for each failed call. The assert stops the test here, so lines[0] below is never read
  // from an empty list.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find("Map/NoSuchThing"), std::string::npos);
}

TEST_F(LifecycleTest, InstantiatePlacesAtAWorldOrLocalPosition) {
  eng::Templates::add("Test/Mark", [](eng::GameObject& root) { root.transform().setLocalScale({2, 2, 2}); });
  eng::World::Scope s(world);
  auto* holder = world.createObject("holder");
  holder->transform().setPosition({10, 0, 0});
  holder->transform().setEulerAngles({0, 90, 0});
  // This form takes position and rotation in world space even with a parent: under a holder turned
  // by 90, a world heading of 45 means a local one of -45.
  auto* a = eng::instantiate("Test/Mark", {1, 2, 3}, eng::Quat::euler(0, 45, 0), &holder->transform());
  EXPECT_TRUE(eng::nearlyEqual(a->transform().position(), {1, 2, 3}));
  EXPECT_NEAR(a->transform().eulerAngles().y, 45.0f, 1e-3f);
  EXPECT_EQ(a->transform().parent(), &holder->transform());
  // This form takes a local position: (0, 0, 1) turned by the holder's 90 becomes (1, 0, 0), and
  // added to (10, 0, 0) gives (11, 0, 0).
  auto* b = eng::instantiate("Test/Mark", &holder->transform(), eng::Vec3{0, 0, 1});
  EXPECT_TRUE(eng::nearlyEqual(b->transform().position(), {11, 0, 0}));  // local +z faces +x
  EXPECT_EQ(b->transform().localScale(), (eng::Vec3{2, 2, 2}));
}

TEST_F(LifecycleTest, DestroyingChildrenDetachesThemAtOnceWithoutWakingThem) {
  eng::World::Scope s(world);
  auto* parent = world.createObject("parent");
  parent->setActive(false);
  auto* child = world.createObject("child", &parent->transform());
  auto* p = child->addComponent<Probe>();
  p->id = "child";
  eng::Ref<Probe> ref(p);
  // Detaching takes the child out from under its inactive parent, which could make it count as
  // active. It must still not be born in the frame that removes it.
  parent->transform().destroyChildren();
  EXPECT_EQ(parent->transform().childCount(), 0);
  world.frame(0.02f);
  EXPECT_FALSE(ref);
  EXPECT_TRUE(g_events.empty());  // never created, enabled or started
}

TEST_F(LifecycleTest, DestroyEndsTheObjectsRoutinesAndPendingCallsAtTheEndOfTheFrame) {
  eng::World::Scope s(world);
  auto* o = world.createObject("a");
  auto* p = o->addComponent<Probe>();
  p->id = "a";
  p->startRoutine("Loop");
  // Due at 0.05 s, but the object is gone at the end of the second frame, at 0.04 s, so this call
  // must never arrive.
  p->invoke("Ping", 0.05f);
  world.frame(0.02f);
  // Read from the global counter because p is gone by the later checks, and kept as a starting
  // value because other tests add to the same counter.
  int steps = g_loopSteps;
  world.destroy(o);
  world.destroy(o);
  EXPECT_TRUE(o->destroyRequested());
  world.frame(0.02f);  // still there during this frame
  EXPECT_EQ(g_loopSteps, steps + 1);
  world.runFor(0.2f, 0.02f);
  EXPECT_EQ(g_loopSteps, steps + 1);
  EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "a:ping"), 0);
  // Two requests in one frame still give a single destroy callback.
  EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "a:destroy"), 1);
}

TEST_F(LifecycleTest, DestroyingOneComponentLeavesItsObjectAndDropsItsCalls) {
  eng::World::Scope s(world);
  auto* o = world.createObject("a");
  auto* p = o->addComponent<Probe>();
  p->id = "a";
  p->invokeRepeating("Ping", 0.02f, 0.02f);
  eng::Ref<Probe> ref(p);
  world.frame(0.02f);
  EXPECT_TRUE(p->isInvoking("Ping"));
  // Takes the component alone; o stays valid and can be asked for its components afterwards.
  eng::destroy(p);
  world.frame(0.02f);
  EXPECT_FALSE(ref);
  EXPECT_EQ(o->getComponent<Probe>(), nullptr);
  // How many pings came before the removal doesn't matter, so the count is taken here and only has
  // to stop growing.
  size_t pings = std::count(g_events.begin(), g_events.end(), "a:ping");
  world.runFor(0.2f, 0.02f);
  EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "a:ping"), static_cast<long>(pings));
  // The destroy entry is still last, so nothing was called on the component after it.
  EXPECT_EQ(g_events.back(), "a:destroy");
}

// ---- routines and elapsed time ----

class Waiter : public eng::Component {
 public:
  std::vector<std::string> marks;
  bool running = true;
  // Notes the clock at each resumption. The delta time depends on who resumes the routine: the
  // frame's length from a handler, the step's length from a fixed step.
  eng::Routine Timed() {
    marks.push_back(eng::cat("timed:", eng::Time::deltaTime()));
    co_await eng::waitSeconds(0.5f);
    marks.push_back(eng::cat("after-wait:", world().frameTime()));
    co_await eng::nextFixedStep();
    marks.push_back(eng::cat("fixed:", eng::Time::deltaTime()));
  }
  // Looks at the flag only when resumed, so after it is cleared the routine ends on its next step,
  // without another count.
  eng::Routine Counter() {
    while (running) {
      ++count;
      co_await eng::nextFixedStep();
    }
    marks.push_back("counter-ended");
  }
  int count = 0;
  ENG_METHODS(Waiter, ENG_METHOD(Timed), ENG_METHOD(Counter))
};

TEST_F(LifecycleTest, RoutinesWaitInRealTimeOrForTheNextFixedStep) {
  eng::World::Scope s(world);
  auto* w = world.createObject("w")->addComponent<Waiter>();
  world.frame(0.1f);         // several fixed steps in one frame
  w->startRoutine("Timed");  // from a handler: the frame time
  ASSERT_EQ(w->marks.size(), 1u);
  EXPECT_EQ(w->marks[0], "timed:0.1");
  world.frame(0.3f);
  EXPECT_EQ(w->marks.size(), 1u);
  // The wait ends in the first frame that passes 0.5 s, not at that moment, so the mark shows the
  // world's whole time: 0.1 + 0.3 + 0.25 = 0.65.
  world.frame(0.25f);  // 0.55 s after the start
  ASSERT_EQ(w->marks.size(), 2u);
  EXPECT_EQ(w->marks[1], "after-wait:0.65");
  world.frame(0.02f);
  ASSERT_EQ(w->marks.size(), 3u);
  EXPECT_EQ(w->marks[2], "fixed:0.02");
}

// Wall seconds of f, the best of three runs.
template <class F>
double bestSeconds(F&& f) {
  double best = 1e9;
  // The shortest run is the one least disturbed by other load on the machine. As f is called three
  // times, it must leave things so that it can do the same work again.
  for (int i = 0; i < 3; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

// The engine's routines and re-parenting are used by thousands (a maze's world
// objects, its block pools): their cost per entry must not grow with the count.
// Eight times as many entries take about eight times as long (up to sixteen
// when the larger set no longer fits the caches), never the sixty-four times of
// a scan per entry.
TEST_F(LifecycleTest, AFixedStepOfManyRoutinesCostsInProportionToTheirCount) {
  eng::World::Scope s(world);
  auto stepSeconds = [&](int routines) {
    // Each measurement has its own world and scope, so the small set isn't still there when the
    // large one is timed.
    eng::World w{eng::WorldConfig{"many", 0.02f, 1.0f / 3, 7, false}};
    eng::World::Scope inner(w);
    auto* waiter = w.createObject("w")->addComponent<Waiter>();
    for (int i = 0; i < routines; ++i) waiter->startRoutine("Counter");
    const double t = bestSeconds([&] { w.frame(0.02f); });
    // One step when started and one in each of the three timed frames: 3,000 routines give 12,000.
    EXPECT_EQ(waiter->count, routines * 4) << "each routine ran its first step and three fixed steps";
    return t;
  };
  const double few = stepSeconds(3000), many = stepSeconds(24000);
  // The limit lies between the sixteen times allowed for cache effects and the sixty-four of
  // quadratic work, with room on both sides for an uneven clock.
  EXPECT_LT(many, few * 32) << few << " s for 3,000 routines, " << many << " s for 24,000";
}

TEST_F(LifecycleTest, TakingTheLastChildOfALongListOutCostsTheSameHoweverLongTheList) {
  eng::World::Scope s(world);
  // A pool that gives out its last block, which then joins a holder (by way of
  // the root list, as the maze builder takes it).
  auto drainSeconds = [&](int blocks) {
    eng::World w{eng::WorldConfig{"pool", 0.02f, 1.0f / 3, 7, false}};
    eng::World::Scope inner(w);
    auto* pool = w.createObject("pool");
    auto* holder = w.createObject("holder");
    for (int i = 0; i < blocks; ++i) w.createObject("block", &pool->transform());
    const double t = bestSeconds([&] {
      // Each timed run moves the blocks to whichever side is empty: pool to holder, back, and to
      // the holder again. All three thus move the full number without building the pool anew.
      eng::Transform& from = pool->transform().childCount() ? pool->transform() : holder->transform();
      eng::Transform& to = &from == &pool->transform() ? holder->transform() : pool->transform();
      while (from.childCount() > 0) {
        eng::Transform* block = from.child(from.childCount() - 1);
        // Two moves per block, so both removal from the end of a long child list and passing
        // through the root list are part of the measured cost.
        block->setParent(nullptr);
        block->setParent(&to);
      }
    });
    EXPECT_EQ(pool->transform().childCount() + holder->transform().childCount(), blocks);
    return t;
  };
  const double few = drainSeconds(5000), many = drainSeconds(40000);
  EXPECT_LT(many, few * 32) << few << " s for 5,000 blocks, " << many << " s for 40,000";
}

TEST_F(LifecycleTest, SeveralRoutinesRunOnOneComponentAndEndAtTheirFlag) {
  eng::World::Scope s(world);
  auto* w = world.createObject("w")->addComponent<Waiter>();
  w->startRoutine("Counter");
  w->startRoutine("Counter");
  EXPECT_EQ(w->count, 2);
  world.frame(0.06f);  // three fixed steps
  // Two first steps, then three fixed steps of two routines: 2 + 3 * 2 = 8.
  EXPECT_EQ(w->count, 8);
  w->running = false;
  world.frame(0.02f);
  EXPECT_EQ(std::count(w->marks.begin(), w->marks.end(), "counter-ended"), 2);
  world.frame(0.1f);
  // Still 8: the step that ended both routines didn't count, and ended routines aren't resumed.
  EXPECT_EQ(w->count, 8);
}

// ---- calls by name ----

class Ticker : public eng::Component {
 public:
  void CountdownTick() { g_events.push_back("ticker:tick"); }
  ENG_METHODS(Ticker, ENG_METHOD(CountdownTick))
};
// Shares one method name with Ticker, which it isn't related to, so a table keyed by name alone
// would call the wrong class.
class OtherTicker : public eng::Component {
 public:
  void CountdownTick() { g_events.push_back("other:tick"); }
  void Extra() { g_events.push_back("other:extra"); }
  ENG_METHODS(OtherTicker, ENG_METHOD(CountdownTick), ENG_METHOD(Extra))
};
class DerivedTicker : public OtherTicker {
 public:
  void Own() { g_events.push_back("derived:own"); }
  // Lists only its own method and names its base, through which the inherited ones are found.
  ENG_METHODS_EXTENDING(DerivedTicker, OtherTicker, ENG_METHOD(Own))
};

TEST_F(LifecycleTest, MethodNamesAreBoundPerClass) {
  eng::World::Scope s(world);
  auto* o = world.createObject("o");
  auto* a = o->addComponent<Ticker>();
  auto* b = o->addComponent<OtherTicker>();
  auto* d = o->addComponent<DerivedTicker>();
  EXPECT_TRUE(a->call("CountdownTick"));
  EXPECT_TRUE(b->call("CountdownTick"));
  // The object does have a component with Extra, but a call by name stays with the component it is
  // made on.
  EXPECT_FALSE(a->call("Extra"));
  EXPECT_TRUE(d->call("Own"));
  EXPECT_TRUE(d->call("Extra"));  // inherited through the base's table
  EXPECT_EQ(g_events, (std::vector<std::string>{"ticker:tick", "other:tick", "derived:own", "other:extra"}));
}

// ---- scenes ----

TEST_F(LifecycleTest, SceneLoadsRebuildFromScratchAndKeepDontDestroyOnLoadObjects) {
  eng::Scenes::add(41, [](eng::World& w) { w.createObject("scene41"); });
  eng::Scenes::add(42, [](eng::World& w) { w.createObject("scene42"); });
  eng::World::Scope s(world);
  world.loadSceneNow(41);
  eng::Ref<eng::GameObject> first(world.find("scene41"));
  auto* keeper = world.createObject("keeper");
  auto* late = keeper->addComponent<Probe>();  // not yet started when the load comes
  late->id = "keeper";
  world.dontDestroyOnLoad(keeper);
  // Builds the new scene at once, while the keeper's start is still pending. That start must
  // survive the load and run in the next frame.
  world.loadSceneNow(42);
  world.frame(0.02f);
  EXPECT_FALSE(first);
  EXPECT_TRUE(world.find("scene42"));
  EXPECT_TRUE(world.find("keeper"));
  EXPECT_EQ(world.activeScene(), 42);
  world.loadScene(42);  // the restart path: the same scene again, from scratch
  // Found before the frame runs, so this is still the old object: loadScene only asks for a load,
  // unlike loadSceneNow.
  eng::Ref<eng::GameObject> second(world.find("scene42"));
  world.frame(0.02f);
  // The handle tells old from new, which a search by name can't, since both objects are called
  // scene42.
  EXPECT_FALSE(second);
  EXPECT_TRUE(world.find("scene42"));
  // One start over two loads: the kept object isn't started again with each scene.
  EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "keeper:start"), 1);
}

// ---- the shared random source ----

TEST(RandomTest, IntegerDrawsExcludeTheUpperEndAndFloatDrawsIncludeBoth) {
  eng::Random r(99);
  int lo = 100, hi = -100;
  for (int i = 0; i < 20000; ++i) {
    int n = r.R(-2, 3);
    lo = std::min(lo, n);
    hi = std::max(hi, n);
  }
  // With 20,000 draws over five values, both ends are practically certain to turn up, so equality
  // can be asked for.
  EXPECT_EQ(lo, -2);
  EXPECT_EQ(hi, 2);
  // An empty range gives its lower bound.
  EXPECT_EQ(r.R(7, 7), 7);
  float flo = 10, fhi = -10;
  for (int i = 0; i < 20000; ++i) {
    float f = r.F(0.2f, 1.25f);
    ASSERT_GE(f, 0.2f);
    ASSERT_LE(f, 1.25f);
    flo = std::min(flo, f);
    fhi = std::max(fhi, f);
  }
  // Only closeness to the ends is asked for, since hitting an exact float bound can't be counted
  // on.
  EXPECT_LT(flo, 0.21f);
  EXPECT_GT(fhi, 1.24f);
  EXPECT_EQ(r.F(4, 4), 4.0f);
  // Seeded sources repeat.
  eng::Random a(5), b(5);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(a.R(0, 1000), b.R(0, 1000));
}

// ---- transforms ----

TEST_F(LifecycleTest, TransformsKeepWorldOrLocalPlacementWhenReparented) {
  eng::World::Scope s(world);
  auto* p = world.createObject("p");
  p->transform().setPosition({5, 0, 0});
  p->transform().setEulerAngles({0, 90, 0});
  p->transform().setLocalScale({2, 2, 2});
  auto* c = world.createObject("c");
  c->transform().setPosition({1, 1, 1});
  // With true the world placement is kept, so the local values are recomputed: under a parent of
  // scale 2 the local scale becomes 0.5.
  c->transform().setParent(&p->transform(), true);
  EXPECT_TRUE(eng::nearlyEqual(c->transform().position(), {1, 1, 1}));
  EXPECT_NEAR(c->transform().localScale().x, 0.5f, 1e-6f);
  // With false the local values are kept and the object moves; without a parent they are its world
  // values too.
  c->transform().setParent(nullptr, false);
  EXPECT_TRUE(eng::nearlyEqual(c->transform().position(), c->transform().localPosition()));
  // Heading 90 faces +x; translate along the own axes.
  auto* m = world.createObject("m");
  m->transform().setEulerAngles({0, 90, 0});
  EXPECT_TRUE(eng::nearlyEqual(m->transform().forward(), {1, 0, 0}));
  m->transform().translate({0, 0, 2});
  EXPECT_TRUE(eng::nearlyEqual(m->transform().position(), {2, 0, 0}));
  m->transform().rotate({0, 90, 0});
  EXPECT_NEAR(m->transform().eulerAngles().y, 180.0f, 1e-3f);
  // Looking at its own position changes nothing.
  eng::Quat before = m->transform().rotation();
  m->transform().lookAt(m->transform().position());
  EXPECT_EQ(m->transform().rotation(), before);
  // From (2, 0, 0) to (2, 0, 5) the direction is straight along +z.
  m->transform().lookAt({2, 0, 5});
  EXPECT_TRUE(eng::nearlyEqual(m->transform().forward(), {0, 0, 1}));
  // Euler angles read back as set, in [0, 360).
  for (eng::Vec3 e : {eng::Vec3{10, 20, 30}, eng::Vec3{350, 270, 5}, eng::Vec3{0, 181, 0}}) {
    // The samples keep x away from 90 and 270, where y and z turn about the same axis and can't be
    // read back separately. 350 would show a reading of -10, and 181 one of -179.
    m->transform().setEulerAngles(e);
    eng::Vec3 r = m->transform().eulerAngles();
    EXPECT_NEAR(r.x, e.x, 1e-2f);
    EXPECT_NEAR(r.y, e.y, 1e-2f);
    EXPECT_NEAR(r.z, e.z, 1e-2f);
  }
}

TEST(MathTest, MoveAndRotateTowardsStopAtTheTarget) {
  eng::Vec3 a{0, 0, 0}, b{3, 4, 0};
  // The distance is 5, so a step of 1 covers a fifth of (3, 4, 0). The step of 7 below would
  // overshoot and must land exactly on the target.
  EXPECT_TRUE(eng::nearlyEqual(eng::moveTowards(a, b, 1), {0.6f, 0.8f, 0}));
  EXPECT_EQ(eng::moveTowards(a, b, 7), b);
  EXPECT_EQ(eng::moveTowards(2.0f, 2.5f, 1.0f), 2.5f);
  eng::Quat from = eng::Quat::euler(0, 0, 0), to = eng::Quat::euler(0, 90, 0);
  EXPECT_NEAR(eng::angle(eng::rotateTowards(from, to, 30), from), 30.0f, 1e-2f);
  EXPECT_NEAR(eng::angle(eng::rotateTowards(from, to, 500), to), 0.0f, 1e-3f);
  EXPECT_NEAR(eng::distance(a, b), 5.0f, 1e-6f);
}

}  // namespace

namespace {

TEST_F(LifecycleTest, DestroyingAParentAndThenItsChildInOneFrameIsSafe) {
  eng::World::Scope s(world);
  auto* parent = world.createObject("parent");
  auto* child = world.createObject("child", &parent->transform());
  auto* grandchild = world.createObject("grandchild", &child->transform());
  auto* p = grandchild->addComponent<Probe>();
  p->id = "g";
  world.destroy(parent);
  // The grandchild is already bound to go with the parent. Asking again for it, and then for the
  // child between them, must neither free anything twice nor repeat a callback.
  world.destroy(grandchild);
  world.destroy(child);
  world.frame(0.02f);
  EXPECT_EQ(world.objectCount(), 0u);
  EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "g:destroy"), 1);
}

}  // namespace

namespace {

// Moves its object's first child out to the roots when it is destroyed, and gives a
// new child to its object.
class Rehomer : public eng::Component {
 public:
  void onDestroy() override {
    // Changes the hierarchy in the middle of its own destroy: one child leaves for the roots, and
    // a new one arrives after the request was made.
    if (transform().childCount() > 0) transform().child(0)->setParent(nullptr, true);
    auto* late = world().createObject("late");
    late->transform().setParent(&transform(), true);
    late->addComponent<Probe>()->id = "late";
  }
};

TEST_F(LifecycleTest, ObjectsMovedDuringTheirDestroyCallbacksLeaveNothingDangling) {
  eng::World::Scope s(world);
  auto* parent = world.createObject("parent");
  parent->addComponent<Rehomer>();
  auto* kept = world.createObject("kept", &parent->transform());
  kept->addComponent<Probe>()->id = "kept";
  world.destroy(parent);
  world.frame(0.02f);
  // Both were in the hierarchy when the destroy ran: both go, and so does the late one.
  EXPECT_EQ(world.objectCount(), 0u);
  // The moved child was last in the root list, so an entry left behind for it would show here.
  EXPECT_TRUE(world.roots().empty());
  EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "kept:destroy"), 1);
  EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "late:destroy"), 1);
}

}  // namespace

namespace {

class Pauser : public eng::Component {
 public:
  void onPause(bool paused) override { g_events.push_back(paused ? "paused" : "resumed"); }
};

class ClearsHit : public eng::StateBehaviour {
 public:
  // The test never clears the flag itself, so finding it false later shows that this hook ran.
  void onStateExit(eng::Animator& a, const std::string& state) override {
    g_events.push_back("exit:" + state);
    a.setBool("Hit", false);
  }
};

TEST_F(LifecycleTest, PauseAndAnimationStateExitReachTheirComponents) {
  eng::World::Scope s(world);
  world.createObject("a")->addComponent<Pauser>();
  auto* off = world.createObject("b");
  off->addComponent<Pauser>();
  off->setActive(false);  // inactive objects hear nothing
  world.setPaused(true);
  world.setPaused(false);
  // Exactly two entries, so only the active object heard the pause and the resume.
  EXPECT_EQ(g_events, (std::vector<std::string>{"paused", "resumed"}));

  auto controller = std::make_shared<eng::AnimatorController>();
  // The state's name and its flag differ on purpose: currentState and the hook speak of HitState,
  // while setBool and getBool use Hit.
  controller->states.push_back({"HitState", "Hit", 0.5f, {std::make_shared<ClearsHit>()}});
  auto* anim = world.createObject("model")->addComponent<eng::Animator>();
  anim->controller = controller;
  world.frame(0.02f);
  anim->setBool("Hit", true);
  // 0.3 s is well inside the state's 0.5 s, and the next run ends at 0.8 s, well past it, so the
  // frame in which it ends doesn't matter.
  world.runFor(0.3f, 0.02f);
  EXPECT_EQ(anim->currentState(), "HitState");
  world.runFor(0.5f, 0.02f);
  EXPECT_EQ(anim->currentState(), "");
  EXPECT_FALSE(anim->getBool("Hit"));
  EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "exit:HitState"), 1);
}

}  // namespace
