#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.h"

namespace {

std::vector<std::string> g_events;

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
  eng::Routine Loop() {
    while (true) {
      ++loopSteps;
      co_await eng::nextFixedStep();
    }
  }
  int fixedSteps = 0, frames = 0, loopSteps = 0;
  ENG_METHODS(Probe, ENG_METHOD(Ping), ENG_METHOD(Say), ENG_METHOD(Loop))
};

class LifecycleTest : public ::testing::Test {
 protected:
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
  EXPECT_EQ(g_events.back(), "a:start");
  EXPECT_EQ(p->fixedSteps, 1);
  EXPECT_EQ(p->frames, 1);
}

TEST_F(LifecycleTest, InactiveObjectIsCreatedWhenFirstActivated) {
  eng::World::Scope s(world);
  auto* o = world.createObject("a");
  o->setActive(false);
  auto* p = o->addComponent<Probe>();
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
  EXPECT_TRUE(ro);
  world.frame(0.02f);
  EXPECT_FALSE(ro);
  EXPECT_FALSE(rp);
  EXPECT_THROW(rp->Ping(), eng::NullHandle);
}

TEST_F(LifecycleTest, CallsByNameRunInFixedStepTimeAndEndWithTheObject) {
  eng::World::Scope s(world);
  auto* o = world.createObject("a");
  auto* p = o->addComponent<Probe>();
  p->id = "a";
  p->invokeRepeating("Ping", 0.1f, 0.1f);
  world.runFor(0.35f, 0.01f);
  EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "a:ping"), 3);
  world.destroy(o);
  world.runFor(0.5f, 0.01f);
  EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "a:ping"), 3);
}

TEST_F(LifecycleTest, CallByNameChecksTheArgumentType) {
  eng::World::Scope s(world);
  auto* p = world.createObject("a")->addComponent<Probe>();
  p->id = "a";
  EXPECT_TRUE(p->call("Say", std::string("hi")));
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
  world.frame(0.04f);
  EXPECT_EQ(p->loopSteps, 4);
}

}  // namespace
