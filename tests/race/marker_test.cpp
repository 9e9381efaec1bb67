// The key marker over another player's pickup.
#include "match/world/Object_AnotherKey.h"
#include "race_fixture.h"

namespace {

// Attaches a marker to another client's player through setting, then moves or destroys that player
// and checks the marker's place, spin and lifetime.
class Marker : public racetest::OfflineRace {};

TEST_F(Marker, FloatsOverTheFollowedPlayerForOneSecondSpinning) {
  auto other = racetest::otherPlayer(world, {4, 0, 6});
  eng::GameObject* o = eng::instantiate("Map/Key_Another", {4, 0.25f, 6}, eng::Quat{});
  ASSERT_TRUE(o);
  eng::Ref<eng::GameObject> marker = o;
  o->getComponent<Object_AnotherKey>()->setting(other.object->transform());
  EXPECT_TRUE(eng::nearlyEqual(o->transform().position(), {4, 1.5f, 6})) << "the first step runs at once";

  other.object->transform().setPosition({5, 0, 7});
  step();
  EXPECT_TRUE(eng::nearlyEqual(o->transform().position(), {5, 1.5f, 7}));
  // Two steps have run, one inside setting and one above: 2 x 12 = 24.
  EXPECT_NEAR(o->transform().eulerAngles().y, 24, 0.01) << "12 degrees a step";
  runSeconds(0.9f);
  EXPECT_TRUE(marker);
  runSeconds(0.1f);
  EXPECT_FALSE(marker) << "gone after one second of fixed steps";
}

TEST_F(Marker, StaysWhereItIsWhenTheFollowedPlayerGoesAndStillEnds) {
  auto other = racetest::otherPlayer(world, {4, 0, 6});
  // Held by a Ref, because the marker destroys itself before the last check.
  eng::Ref<eng::GameObject> marker = eng::instantiate("Map/Key_Another", {4, 0.25f, 6}, eng::Quat{});
  marker->getComponent<Object_AnotherKey>()->setting(other.object->transform());
  step();
  eng::destroy(other.object);
  step(3);
  // The last followed position plus 1.5 in height; losing the player neither moves the marker nor
  // ends it early.
  EXPECT_TRUE(eng::nearlyEqual(marker->transform().position(), {4, 1.5f, 6}));
  runSeconds(1);
  EXPECT_FALSE(marker);
}

}  // namespace
