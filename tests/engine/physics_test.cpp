#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/geometry.h"

namespace {

using eng::Vec3;

// Records the trigger callbacks its object receives.
class Contacts : public eng::Component {
 public:
  std::vector<std::string> log;  // "enter:<name>", "exit:<name>"
  int stays = 0;
  float deltaInEnter = -1;
  void onTriggerEnter(eng::Collider& other) override {
    log.push_back("enter:" + other.gameObject().name());
    deltaInEnter = eng::Time::deltaTime();
  }
  void onTriggerStay(eng::Collider&) override { ++stays; }
  void onTriggerExit(eng::Collider& other) override { log.push_back("exit:" + other.gameObject().name()); }
  int count(const std::string& e) const { return static_cast<int>(std::count(log.begin(), log.end(), e)); }
};

class PhysicsTest : public ::testing::Test {
 protected:
  eng::World world{eng::WorldConfig{"physics", 0.02f, 1.0f / 3, 11, false}};
  eng::World::Scope scope{world};

  eng::GameObject* box(const std::string& name, Vec3 pos, Vec3 size = {1, 1, 1}, bool trigger = false,
                       Vec3 eulerDeg = {}) {
    auto* o = world.createObject(name);
    o->transform().setPosition(pos);
    o->transform().setEulerAngles(eulerDeg);
    auto* c = o->addComponent<eng::BoxCollider>();
    c->size = size;
    c->setTrigger(trigger);
    o->addComponent<Contacts>();
    return o;
  }
  eng::GameObject* sphere(const std::string& name, Vec3 pos, float radius, bool trigger = false) {
    auto* o = world.createObject(name);
    o->transform().setPosition(pos);
    auto* c = o->addComponent<eng::SphereCollider>();
    c->radius = radius;
    c->setTrigger(trigger);
    o->addComponent<Contacts>();
    return o;
  }
  // A player-like controller: radius 0.3, height 1, standing with its feet at pos.y - 0.5.
  eng::CharacterController* player(const std::string& name, Vec3 pos) {
    auto* o = world.createObject(name);
    o->setTag("Player");
    o->transform().setPosition(pos);
    auto* cc = o->addComponent<eng::CharacterController>();
    cc->radius = 0.3f;
    cc->height = 1.0f;
    o->addComponent<Contacts>();
    return cc;
  }
  static Contacts& log(eng::GameObject* o) { return *o->getComponent<Contacts>(); }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) world.frame(0.02f);
  }
  // A wall of unit blocks along z at x, from z0 to z1.
  void wallAlongZ(float x, int z0, int z1) {
    for (int z = z0; z <= z1; ++z) box("block", {x, 0, static_cast<float>(z)});
  }
};

// ---------------- triggers ----------------

enum class Mover { Controller, PositionWrite, MovingTrigger };

class TriggerWays : public PhysicsTest, public ::testing::WithParamInterface<Mover> {};

TEST_P(TriggerWays, EnterStayAndExitReachBothObjectsWhateverMovedThem) {
  auto* zone = box("zone", {3.05f, 0, 0}, {1, 1, 1}, true);
  auto* cc = player("runner", {0, 0, 0});
  step();
  EXPECT_TRUE(log(zone).log.empty());
  // Cross the zone in 0.1 steps, one move per frame.
  for (int i = 0; i < 60; ++i) {
    switch (GetParam()) {
      case Mover::Controller:
        cc->move({0.1f, 0, 0});
        break;
      case Mover::PositionWrite:
        cc->transform().setPosition(cc->transform().position() + Vec3{0.1f, 0, 0});
        break;
      case Mover::MovingTrigger:
        zone->transform().setPosition(zone->transform().position() - Vec3{0.1f, 0, 0});
        break;
    }
    step();
  }
  EXPECT_EQ(log(zone).log, (std::vector<std::string>{"enter:runner", "exit:runner"}));
  EXPECT_EQ(log(&cc->gameObject()).log, (std::vector<std::string>{"enter:zone", "exit:zone"}));
  // Overlap while 2.25 < x < 3.85 in 0.1 steps: the zone saw the runner in 16 steps,
  // the first of them an enter.
  EXPECT_EQ(log(zone).stays, 15);
  EXPECT_FLOAT_EQ(log(zone).deltaInEnter, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Ways, TriggerWays,
                         ::testing::Values(Mover::Controller, Mover::PositionWrite, Mover::MovingTrigger));

TEST_F(PhysicsTest, CollidersAlreadyInsideATriggerGetAnEnterWhenItIsCreatedOrEnabled) {
  auto* resting = sphere("resting", {0, 0, 0}, 0.2f);
  step();
  auto* made = box("made", {0, 0, 0}, {1, 1, 1}, true);
  step();
  EXPECT_EQ(log(made).log, (std::vector<std::string>{"enter:resting"}));
  EXPECT_EQ(log(resting).log, (std::vector<std::string>{"enter:made"}));

  auto* later = box("later", {0, 0, 0}, {2, 2, 2}, true);
  later->getComponent<eng::BoxCollider>()->setEnabled(false);
  step(3);
  EXPECT_TRUE(log(later).log.empty());
  later->getComponent<eng::BoxCollider>()->setEnabled(true);
  step();
  // The sphere and the first zone both sit inside it; both are reported.
  EXPECT_EQ(log(later).log, (std::vector<std::string>{"enter:resting", "enter:made"}));
}

TEST_F(PhysicsTest, TwoTriggersTouchEachOther) {
  auto* a = box("a", {0, 0, 0}, {1, 1, 1}, true);
  auto* b = sphere("b", {0.8f, 0, 0}, 0.5f, true);
  step();
  EXPECT_EQ(log(a).log, (std::vector<std::string>{"enter:b"}));
  EXPECT_EQ(log(b).log, (std::vector<std::string>{"enter:a"}));
  b->transform().setPosition({2, 0, 0});
  step();
  EXPECT_EQ(log(a).log.back(), "exit:b");
}

// Hears enters and exits only, as the maze's hazards do.
class EntersOnly : public eng::Component {
 public:
  int enters = 0;
  void onTriggerEnter(eng::Collider&) override { ++enters; }
};

TEST_F(PhysicsTest, AContactNobodyListensToBetweenStepsReportsNothingAfterItsEnter) {
  // A maze's trigger lying against its wall: an enter, then silence however
  // long it lies there; a component that listens to stays hears every step.
  auto* wall = world.createObject("wall");
  wall->addComponent<eng::BoxCollider>();
  auto* hazard = world.createObject("hazard");
  hazard->transform().setPosition({0.7f, 0, 0});
  hazard->addComponent<eng::BoxCollider>()->setTrigger(true);
  auto* hears = hazard->addComponent<EntersOnly>();
  step();
  EXPECT_EQ(hears->enters, 1);
  EXPECT_EQ(world.physics().eventCount(), 1u) << "the enter (told to both objects)";
  step(10);
  EXPECT_EQ(world.physics().contactCount(), 1u) << "they still touch";
  EXPECT_EQ(world.physics().eventCount(), 0u);

  auto* listener = wall->addComponent<Contacts>();
  step(3);
  EXPECT_EQ(listener->stays, 3);
  EXPECT_EQ(world.physics().eventCount(), 1u);
  eng::destroy(listener);
  step(3);
  EXPECT_EQ(world.physics().eventCount(), 0u) << "the listener is gone";
  EXPECT_EQ(hears->enters, 1);
  hazard->transform().setPosition({3, 0, 0});
  step();
  EXPECT_EQ(world.physics().contactCount(), 0u);
  EXPECT_EQ(world.physics().eventCount(), 1u) << "the exit";
}

TEST_F(PhysicsTest, SwitchingAColliderOffEndsItsContactsWithoutAnExit) {
  auto* zone = box("zone", {0, 0, 0}, {2, 2, 2}, true);
  auto* ball = sphere("ball", {0, 0, 0}, 0.3f);
  step(2);
  ASSERT_EQ(log(zone).log, (std::vector<std::string>{"enter:ball"}));
  ball->getComponent<eng::SphereCollider>()->setEnabled(false);
  step(3);
  ball->transform().setPosition({10, 0, 0});
  step(2);
  EXPECT_EQ(log(zone).log, (std::vector<std::string>{"enter:ball"}));
  EXPECT_EQ(world.physics().contactCount(), 0u);
  // Back on inside the zone: a new enter.
  ball->transform().setPosition({0, 0, 0});
  ball->getComponent<eng::SphereCollider>()->setEnabled(true);
  step();
  EXPECT_EQ(log(zone).log, (std::vector<std::string>{"enter:ball", "enter:ball"}));
  // A destroyed object goes without an exit either.
  eng::destroy(ball);
  step(2);
  EXPECT_EQ(log(zone).count("exit:ball"), 0);
  EXPECT_EQ(world.physics().contactCount(), 0u);
}

// The pass-block skill: a trigger carried ahead of the player opens a block when it
// touches it and closes it again when the contact ends.
class OpensBlocks : public eng::Component {
 public:
  std::vector<std::string> seen;
  void onTriggerEnter(eng::Collider& other) override {
    seen.push_back("enter:" + other.gameObject().name());
    if (other.compareTag("Block_Sand")) other.setTrigger(true);
  }
  void onTriggerExit(eng::Collider& other) override {
    seen.push_back("exit:" + other.gameObject().name());
    if (other.compareTag("Block_Sand")) other.setTrigger(false);
  }
};

TEST_F(PhysicsTest, ABlockTurnedTriggerUnderACarriedTriggerReportsItsExitOnlyWhenTheyPart) {
  auto* cc = player("player", {0, 0, 0});
  auto* carried = world.createObject("carried", &cc->transform());
  auto* reach = carried->addComponent<eng::SphereCollider>();
  reach->radius = 0.6f;
  reach->setTrigger(true);
  auto* opener = carried->addComponent<OpensBlocks>();
  auto* sand = box("sand", {2, 0, 0});
  sand->setTag("Block_Sand");
  auto* wall = box("wall", {5, 0, 0});
  step();
  for (int i = 0; i < 50; ++i) {
    cc->move({0.1f, 0, 0});
    step();
  }
  // Through the sand block (its collider was a trigger while the player crossed it),
  // stopped by the plain wall. The carried trigger also touches the player's own body
  // (another object).
  EXPECT_NEAR(cc->transform().position().x, 4.5f - 0.31f, 2e-3f);
  EXPECT_EQ(opener->seen,
            (std::vector<std::string>{"enter:player", "enter:sand", "exit:sand", "enter:wall"}));
  EXPECT_FALSE(sand->getComponent<eng::BoxCollider>()->isTrigger());
  // While it was a trigger the block also met the player's body.
  EXPECT_EQ(log(sand).count("enter:player"), 1);
  (void)wall;
}

TEST_F(PhysicsTest, CollidersOfOneObjectOrOfDifferentLayersDoNotTouch) {
  auto* o = box("both", {0, 0, 0}, {1, 1, 1}, true);
  auto* extra = o->addComponent<eng::SphereCollider>();
  extra->radius = 0.4f;
  auto* ui = box("ui", {0, 0, 0}, {1, 1, 1}, false);
  ui->getComponent<eng::BoxCollider>()->layer = eng::kUiLayer;
  step(2);
  EXPECT_TRUE(log(o).log.empty());
  EXPECT_TRUE(log(ui).log.empty());
  EXPECT_EQ(world.physics().contactCount(), 0u);
}

TEST_F(PhysicsTest, TriggerTestsUseTheOrientedBoxNotItsBounds) {
  // A square turned by 45 degrees: its bounds reach x = 1.414, the box only 1.
  auto* zone = box("zone", {0, 0, 0}, {2, 2, 2}, true, {0, 45, 0});
  sphere("corner", {1.2f, 0, 1.2f}, 0.1f);  // in the bounds, outside the box
  sphere("edge", {0.95f, 0, 0}, 0.1f);      // just inside the box's corner
  step();
  EXPECT_EQ(log(zone).log, (std::vector<std::string>{"enter:edge"}));
}

TEST_F(PhysicsTest, ObjectsAskedToBeDestroyedReceiveNoContacts) {
  auto* zone = box("zone", {0, 0, 0}, {1, 1, 1}, true);
  auto* ball = sphere("ball", {3, 0, 0}, 0.2f);
  step();
  eng::destroy(zone);
  ball->transform().setPosition({0, 0, 0});
  world.physics().step(0.02f);  // a step between the request and the end of the frame
  EXPECT_TRUE(log(ball).log.empty());
}

// ---------------- character controllers ----------------

TEST_F(PhysicsTest, ControllerSlidesAlongAWallOfBlocksWithoutSnagging) {
  wallAlongZ(1, -2, 12);
  auto* cc = player("p", {0, 0, 0});
  step();
  // Pushing diagonally into the wall: x stops at the wall, z keeps its full share.
  for (int i = 0; i < 50; ++i) {
    auto f = cc->move({0.1f, 0, 0.1f});
    if (i > 10) {
      EXPECT_TRUE(f.sides);
    }
  }
  Vec3 p = cc->transform().position();
  EXPECT_NEAR(p.z, 5.0f, 1e-3f);
  EXPECT_NEAR(p.x, 0.5f - 0.3f - 0.01f, 2e-3f);  // the skin's width from the face
  EXPECT_NEAR(p.y, 0.0f, 1e-6f);
}

TEST_F(PhysicsTest, ControllerStopsCleanlyInACorner) {
  wallAlongZ(1, -2, 2);
  for (int x = -2; x <= 1; ++x) box("block", {static_cast<float>(x), 0, 2});
  auto* cc = player("p", {0, 0, 0});
  step();
  Vec3 last{};
  for (int i = 0; i < 40; ++i) {
    cc->move({0.2f, 0, 0.3f});
    Vec3 p = cc->transform().position();
    if (i > 20) {
      EXPECT_LT(distance(p, last), 1e-4f) << "jitter at move " << i;
    }
    last = p;
  }
  EXPECT_NEAR(last.x, 0.19f, 2e-3f);
  EXPECT_NEAR(last.z, 1.19f, 2e-3f);
}

TEST_F(PhysicsTest, ControllerDoesNotTunnelThroughAOneUnitBlock) {
  struct Case {
    float step;
    Vec3 dir;
  };
  const Case cases[] = {
      {0.3f, {1, 0, 0}}, {0.29f, {0.7071f, 0, 0.7071f}}, {0.9f, {1, 0, 0}}, {3.0f, {0, 0, 1}}};
  for (const Case& c : cases) {
    auto* block = box("block", {0, 0, 0});
    auto* cc = player("p", Vec3{0, 0, 0} - c.dir * 2.0f);
    for (int i = 0; i < 30; ++i) cc->move(c.dir * c.step);
    Vec3 p = cc->transform().position();
    EXPECT_LT(dot(p, c.dir), -0.5f) << "step " << c.step;
    eng::destroy(block);
    eng::destroy(&cc->gameObject());
    step();
  }
}

TEST_F(PhysicsTest, ControllerWalksA1CellCorridorAndOthersPassThroughIt) {
  // Corridor along z between walls at x = -1 and x = 1.
  wallAlongZ(-1, 0, 20);
  wallAlongZ(1, 0, 20);
  auto* a = player("a", {0, 0, 1});
  auto* b = player("b", {0, 0, 6});
  step();
  for (int i = 0; i < 60; ++i) {
    a->move({0, 0, 0.15f});
    b->move({0, 0, -0.15f});
  }
  EXPECT_NEAR(a->transform().position().z, 10.0f, 1e-3f);
  EXPECT_NEAR(b->transform().position().z, -3.0f, 1e-3f);
  EXPECT_NEAR(a->transform().position().x, 0.0f, 1e-5f);
  // Sideways the corridor holds: 0.5 - radius - skin on either side.
  for (int i = 0; i < 10; ++i) a->move({0.1f, 0, 0});
  EXPECT_NEAR(a->transform().position().x, 0.19f, 2e-3f);
}

TEST_F(PhysicsTest, ControllerRadiusAndDirectPositionWritesAreHonoured) {
  wallAlongZ(1, -3, 3);
  auto* cc = player("p", {0, 0, 0});
  cc->radius = 0.025f;  // the paper man
  for (int i = 0; i < 10; ++i) cc->move({0.1f, 0, 0});
  EXPECT_NEAR(cc->transform().position().x, 0.5f - 0.025f - 0.01f, 2e-3f);
  // Teleported beyond the wall, it walks on from there.
  cc->transform().setPosition({3, 0, 0});
  cc->move({0.1f, 0, 0});
  EXPECT_NEAR(cc->transform().position().x, 3.1f, 1e-5f);
  // Walking back, it meets the wall's other face.
  for (int i = 0; i < 30; ++i) cc->move({-0.1f, 0, 0});
  EXPECT_NEAR(cc->transform().position().x, 1.5f + 0.025f + 0.01f, 2e-3f);
}

TEST_F(PhysicsTest, ControllerResolvesStartsInsideAndFloorsAndRotatedWalls) {
  // A floor slab the capsule's bottom sinks into: walking over it is free, sinking is not.
  box("floor", {5, -0.5f, 5}, {20, 0.1f, 20});
  auto* cc = player("p", {0, 0, 0});  // capsule bottom at -0.5, floor top at -0.45
  cc->move({0.2f, 0, 0});
  EXPECT_NEAR(cc->transform().position().x, 0.2f, 1e-5f);
  auto f = cc->move({0, -0.2f, 0});
  EXPECT_TRUE(f.below);
  EXPECT_TRUE(cc->isGrounded());
  EXPECT_NEAR(cc->transform().position().y, 0.0f, 1e-5f);
  cc->move({0, 0.1f, 0});  // a jump step
  EXPECT_NEAR(cc->transform().position().y, 0.1f, 1e-5f);
  // A wall turned by 30 degrees: the controller ends on its face, not its bounds.
  auto* wall = box("wall", {3, 0, 0}, {0.2f, 1, 4}, false, {0, 30, 0});
  (void)wall;
  cc->transform().setPosition({0.5f, 0, 0});
  for (int i = 0; i < 40; ++i) cc->move({0.1f, 0, 0});
  Vec3 p = cc->transform().position();
  eng::RaycastHit hit;
  ASSERT_TRUE(world.physics().raycast(p, {1, 0, 0}, 5, &hit, &cc->gameObject()));
  float gap = hit.distance * std::fabs(dot(hit.normal, Vec3{1, 0, 0}));
  EXPECT_NEAR(gap, 0.31f, 3e-3f);
}

// ---------------- ray casts ----------------

TEST_F(PhysicsTest, RayCastReturnsTheFirstSolidColliderOnly) {
  box("zone", {2, 0, 0}, {1, 1, 1}, true);
  box("near", {4, 0, 0});
  box("far", {6, 0, 0});
  auto* caster = sphere("caster", {0, 0, 0}, 0.3f);
  auto* child = world.createObject("hand", &caster->transform());
  child->transform().setLocalPosition({0.5f, 0, 0});
  child->addComponent<eng::SphereCollider>()->radius = 0.2f;
  eng::RaycastHit hit;
  ASSERT_TRUE(world.physics().raycast({0, 0, 0}, {1, 0, 0}, 100, &hit, caster));
  EXPECT_EQ(hit.collider->gameObject().name(), "near");
  EXPECT_NEAR(hit.distance, 3.5f, 1e-5f);
  EXPECT_NEAR(hit.normal.x, -1.0f, 1e-5f);
  // Without ignoring the caster, the ray starts inside its sphere (skipped) and hits the hand.
  ASSERT_TRUE(world.physics().raycast({0, 0, 0}, {1, 0, 0}, 100, &hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "hand");
  EXPECT_FALSE(world.physics().raycast({0, 0, 0}, {1, 0, 0}, 3.4f, &hit, caster));
}

TEST_F(PhysicsTest, RayCastTestsTheExactShapes) {
  sphere("ball", {5, 0, 0}, 1.0f);
  box("turned", {0, 0, 5}, {2, 2, 2}, false, {0, 45, 0});
  auto* cap = world.createObject("cap");
  cap->transform().setPosition({-5, 0, 0});
  cap->addComponent<eng::CapsuleCollider>();  // radius 0.5, height 2
  eng::RaycastHit hit;
  // Through the ball's bounds but past the ball: a miss.
  EXPECT_FALSE(world.physics().raycast({4.05f, 0.9f, -3}, {0, 0, 1}, 20, &hit));
  ASSERT_TRUE(world.physics().raycast({0, 0, 0}, {1, 0, 0}, 20, &hit));
  EXPECT_NEAR(hit.distance, 4.0f, 1e-4f);
  ASSERT_TRUE(world.physics().raycast({0, 0, 0}, {0, 0, 1}, 20, &hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "turned");
  EXPECT_NEAR(hit.distance, 5.0f - std::sqrt(2.0f), 1e-4f);
  // The capsule from above: its cap's top at y = 1.
  ASSERT_TRUE(world.physics().raycast({-5, 10, 0}, {0, -1, 0}, 20, &hit));
  EXPECT_NEAR(hit.distance, 9.0f, 1e-4f);
  ASSERT_TRUE(world.physics().raycast({-5.45f, 10, 0}, {0, -1, 0}, 20, &hit));
  EXPECT_NEAR(hit.point.y, 0.5f + std::sqrt(0.25f - 0.45f * 0.45f), 1e-3f);
  EXPECT_FALSE(world.physics().raycast({-5.55f, 10, 0}, {0, -1, 0}, 20, &hit));
}

TEST_F(PhysicsTest, LongRaysCrossTheGridAndFindTheNearestBlock) {
  std::vector<eng::geom::Obb> all;
  auto add = [&](Vec3 c, Vec3 size) {
    box("b", c, size);
    all.push_back({c, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, size * 0.5f});
  };
  for (int x = 0; x < 60; ++x)
    for (int z = 0; z < 60; ++z)
      if ((x * 7 + z * 13) % 11 == 0) add({static_cast<float>(x), 0, static_cast<float>(z)}, {1, 1, 1});
  add({30, -0.5f, 30}, {60, 0.1f, 60});
  eng::Random rnd(5);
  int hits = 0;
  for (int i = 0; i < 300; ++i) {
    Vec3 o{rnd.F(-5, 65), rnd.F(-0.4f, 0.4f), rnd.F(-5, 65)};
    float ang = rnd.F(0, 2 * eng::kPi);
    Vec3 d = Vec3{std::cos(ang), rnd.F(-0.05f, 0.02f), std::sin(ang)}.normalized();
    float best = 1e30f;
    for (const auto& b : all) {
      float t;
      Vec3 n;
      if (eng::geom::rayObb(o, d, best, b, &t, &n)) best = std::min(best, t);
    }
    eng::RaycastHit hit;
    bool found = world.physics().raycast(o, d, 1e30f, &hit);
    ASSERT_EQ(found, best < 1e30f) << "ray " << i;
    if (found) {
      ++hits;
      EXPECT_NEAR(hit.distance, best, 1e-4f) << "ray " << i;
    }
  }
  EXPECT_GT(hits, 200);
}

// ---------------- rigid bodies ----------------

TEST_F(PhysicsTest, AThrownBombLandsOnTheFloorSlabAndStays) {
  box("floor", {0, -0.5f, 0}, {10, 0.1f, 10});
  auto* bomb = sphere("bomb", {0, 1, 0}, 0.2f);
  auto* body = bomb->addComponent<eng::Rigidbody>();
  body->addForce(bomb->transform().up() * 3.0f, eng::ForceMode::VelocityChange);
  float top = 0;
  for (int i = 0; i < 100; ++i) {
    step();
    top = std::max(top, bomb->transform().position().y);
  }
  EXPECT_NEAR(top, 1.0f + 9.0f / (2 * 9.81f), 0.05f);  // rose about 0.46
  float rest = bomb->transform().position().y;
  EXPECT_NEAR(rest, -0.45f + 0.2f + 0.005f, 2e-3f);
  step(100);
  EXPECT_NEAR(bomb->transform().position().y, rest, 1e-5f);
  EXPECT_NEAR(body->velocity.length(), 0.0f, 1e-4f);
}

TEST_F(PhysicsTest, ARigidBodyFallsIntoTriggersAndRestsOnRotatedBoxes) {
  auto* zone = box("zone", {0, -2, 0}, {4, 1, 4}, true);
  box("ramp", {0, -4, 0}, {4, 1, 4}, false, {0, 30, 0});
  auto* crate = box("crate", {0.3f, 2, 0.2f}, {0.5f, 0.5f, 0.5f});
  crate->addComponent<eng::Rigidbody>();
  step(150);
  EXPECT_EQ(log(zone).log, (std::vector<std::string>{"enter:crate", "exit:crate"}));
  EXPECT_NEAR(crate->transform().position().y, -3.5f + 0.25f + 0.005f, 2e-3f);
}

// ---------------- the broad phase ----------------

TEST_F(PhysicsTest, MovedBlocksAndParentsAreSeenByTheNextQuery) {
  auto* pool = world.createObject("pool");
  auto* block = box("block", {0, 0, -50});
  block->transform().setParent(&pool->transform());
  block->setStatic(true);
  eng::RaycastHit hit;
  EXPECT_FALSE(world.physics().raycast({-5, 0, 0}, {1, 0, 0}, 10, &hit));
  block->transform().setPosition({0, 0, 0});  // taken from the pool
  ASSERT_TRUE(world.physics().raycast({-5, 0, 0}, {1, 0, 0}, 10, &hit));
  EXPECT_NEAR(hit.distance, 4.5f, 1e-5f);
  pool->transform().setPosition({0, 0, 3});  // the parent moves it along
  EXPECT_FALSE(world.physics().raycast({-5, 0, 0}, {1, 0, 0}, 10, &hit));
  ASSERT_TRUE(world.physics().raycast({-5, 0, 3}, {1, 0, 0}, 10, &hit));
  // A size change is read after refresh().
  block->getComponent<eng::BoxCollider>()->size = {3, 1, 1};
  block->getComponent<eng::BoxCollider>()->refresh();
  ASSERT_TRUE(world.physics().raycast({-5, 0, 3}, {1, 0, 0}, 10, &hit));
  EXPECT_NEAR(hit.distance, 3.5f, 1e-5f);
}

}  // namespace

namespace {

TEST_F(PhysicsTest, NonFiniteOrFarAwayShapesAndMovesBreakNothing) {
  box("block", {1, 0, 0});
  auto* lost = sphere("lost", {std::nanf(""), 0, 0}, 0.5f);
  auto* far = box("far", {3e9f, 0, -3e9f}, {1, 1, 1}, true);
  auto* cc = player("p", {0, 0, 0});
  step();
  cc->move({std::numeric_limits<float>::infinity(), 0, 0});
  EXPECT_EQ(cc->transform().position(), (Vec3{0, 0, 0}));
  cc->move({0.1f, 0, 0});
  EXPECT_NEAR(cc->transform().position().x, 0.1f, 1e-6f);
  EXPECT_FALSE(world.physics().raycast({std::nanf(""), 0, 0}, {1, 0, 0}, 10));
  EXPECT_TRUE(world.physics().raycast({-5, 0, 0}, {1, 0, 0}, 1e30f));
  auto* far2 = player("p2", {2e9f, 0, 2e9f});
  far2->move({1e9f, 0, 0});
  far->transform().setPosition({-4e9f, 0, 0});
  step(2);
  EXPECT_TRUE(log(lost).log.empty());
}

}  // namespace
