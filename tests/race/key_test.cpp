// Keys: the local player takes its own copy; another client's player only
// leaves a marker near the camera; a lying key spins at its height; far keys sleep.
#include <string>

#include "match/player/Follow_Camera.h"
#include "match/world/Object_AnotherKey.h"
#include "match/world/Object_Key.h"
#include "race_fixture.h"

namespace {

// Puts keys, players and the sound listener at exact spots in an offline world, runs fixed steps
// and reads back what the keys did. SetUp builds the scene through the base class, then wires a
// camera and listener into its game manager. The touch tests start a player clear of the key and
// then set its position onto the key, so the contact falls in a known step. Results show in getKey
// on the key, in Key on the game manager and in the root objects that carry a marker.
class Keys : public racetest::OfflineRace {
 protected:
  void SetUp() override {
    // The base class goes first because it builds the game manager that receives the camera below.
    OfflineRace::SetUp();
    // A camera that follows nobody, with the listener where a test puts it.
    listener = world.createObject("AudioListener");
    camera = world.createObject("Main Camera")->addComponent<Follow_Camera>();
    camera->aListener = listener;
    s.gm->FC = camera;
  }
  Object_Key* makeKey(const char* path, eng::Vec3 at) {
    eng::GameObject* o = eng::instantiate(path, at, eng::Quat{});
    return o ? o->getComponent<Object_Key>() : nullptr;
  }
  racetest::BarePlayer me(eng::Vec3 at) {
    auto p = racetest::localPlayer(at);
    // Set before the step, so that step already runs with a local player known to the game
    // manager.
    s.gm->PlayerTransform = p.pc;
    step();
    return p;
  }
  std::vector<Object_AnotherKey*> markers() {
    std::vector<Object_AnotherKey*> out;
    // Looks at root objects alone and skips those already asked to be destroyed, so a marker on
    // its way out is not counted.
    for (eng::GameObject* r : world.roots())
      if (auto* m = r->getComponent<Object_AnotherKey>(); m && !r->destroyRequested()) out.push_back(m);
    return out;
  }

  eng::GameObject* listener = nullptr;
  Follow_Camera* camera = nullptr;
};

TEST_F(Keys, TheLocalPlayerTakesItsCopyWhichFloatsOverItForTwoSeconds) {
  struct Case {
    const char* path;
    bool once;
  };
  // Both cases share one world, so each pass has to leave no player and no held key behind.
  for (Case c : {Case{"Map/Key", false}, Case{"Map/KeyOnce", true}}) {
    SCOPED_TRACE(c.path);
    auto p = me({0, 0, -3});
    // A Ref and not a plain pointer: the key is destroyed during the test, and the Ref then reads
    // as false.
    eng::Ref<Object_Key> key = makeKey(c.path, {0, 0, 2});
    ASSERT_TRUE(key);
    EXPECT_EQ(key->gameObject().tag(), "Object_Key");
    step();
    EXPECT_FALSE(key->getKey);
    p.object->transform().setPosition({0, 0, 2});
    step();
    ASSERT_TRUE(key->getKey);
    EXPECT_TRUE(s.gm->Key);
    EXPECT_EQ(p.pc->Oncekey, c.once);
    EXPECT_TRUE(key->getComponent<eng::AudioSource>()->isPlaying());
    EXPECT_EQ(key->player.get(), p.object);

    p.object->transform().setPosition({1, 0, 3});
    step();
    // The player stands at (1, 0, 3) and the key floats 1.5 above it, at (1, 1.5, 3).
    EXPECT_TRUE(eng::nearlyEqual(key->transform().position(), {1, 1.5f, 3})) << "it follows the player";
    runSeconds(1.8f);
    EXPECT_TRUE(key);
    runSeconds(0.2f);
    EXPECT_FALSE(key) << "gone two seconds after it was taken";
    // Uses up the held key, so the next case starts without one.
    p.pc->useKey();
    eng::destroy(p.object);
    step();
  }
}

TEST_F(Keys, ADeadLocalPlayerTakesNothing) {
  auto p = me({0, 0, -3});
  p.pc->Alive = false;
  Object_Key* key = makeKey("Map/Key", {0, 0, 2});
  p.object->transform().setPosition({0, 0, 2});
  step(2);
  EXPECT_FALSE(key->getKey);
  EXPECT_FALSE(s.gm->Key);
}

TEST_F(Keys, AnotherPlayersTouchNearTheListenerLeavesAMarkerAndTheKey) {
  struct Case {
    float listenerDistance;
    size_t markers;
  };
  // The listener shares the key's z, so its x is the horizontal distance: 9.9 leaves one marker
  // and 10.0 none, which makes the limit of ten exclusive.
  for (Case c : {Case{9.9f, 1}, Case{10.0f, 0}}) {
    SCOPED_TRACE(c.listenerDistance);
    listener->transform().setPosition({c.listenerDistance, 0, 2});
    eng::Ref<Object_Key> key = makeKey("Map/Key", {0, 0, 2});
    step();
    auto other = racetest::otherPlayer(world, {0, 0, -3});
    step();
    other.object->transform().setPosition({0, 0, 2});
    step();
    ASSERT_TRUE(key);
    EXPECT_FALSE(key->getKey) << "the key stays for this client";
    EXPECT_FALSE(s.gm->Key);
    auto seen = markers();
    ASSERT_EQ(seen.size(), c.markers);
    if (!seen.empty()) {
      EXPECT_EQ(seen[0]->player.get(), other.object) << "the marker follows the toucher";
      EXPECT_TRUE(eng::nearlyEqual(seen[0]->transform().position(), {0, 1.5f, 2}));
    }
    runSeconds(1.1f);
    EXPECT_TRUE(markers().empty());
    eng::destroy(other.object);
    // Nobody took this key, so it has to be removed by hand or the next case would have two at the
    // same spot.
    eng::destroy(&key->gameObject());
    step();
  }
}

TEST_F(Keys, AKeyTheLocalPlayerTookShowsNoMarkerForAnotherPlayer) {
  // The listener is two units from the key, well within marker range, so distance cannot be what
  // keeps the marker away.
  listener->transform().setPosition({0, 0, 0});
  auto p = me({0, 0, -3});
  Object_Key* key = makeKey("Map/Key", {0, 0, 2});
  auto other = racetest::otherPlayer(world, {3, 0, -3});
  step();
  p.object->transform().setPosition({0, 0, 2});
  step();
  ASSERT_TRUE(key->getKey);
  other.object->transform().setPosition({0, 0, 2});
  step();
  EXPECT_TRUE(markers().empty());
}

TEST_F(Keys, ALyingKeySpinsAtAQuarterUnitUnlessItLiesAtExactlyHalf) {
  Object_Key* low = makeKey("Map/Key", {0, 0, 2});
  Object_Key* half = makeKey("Map/Key", {2, 0.5f, 2});
  step();
  EXPECT_FLOAT_EQ(low->transform().position().y, 0.25f);
  EXPECT_FLOAT_EQ(half->transform().position().y, 0.5f);
  // Read after the first step, so the difference below covers exactly one step.
  const float before = low->transform().eulerAngles().y;
  step();
  EXPECT_NEAR(low->transform().eulerAngles().y - before, 3, 0.01) << "3 degrees a fixed step";
}

TEST_F(Keys, AKeyFarFromTheCameraTargetSleeps) {
  // No camera target: PlayerZ is -1, so only keys with -21 < z < 19 run.
  Object_Key* far = makeKey("Map/Key", {0, 0, 19});
  // With PlayerZ at -1 this key is 19.9 away and runs, while the one at z 19 is 20 away and
  // sleeps.
  Object_Key* near = makeKey("Map/Key", {1, 0, 18.9f});
  runSeconds(2);
  EXPECT_FLOAT_EQ(s.gm->PlayerZ, -1);
  // The height is still the one it was created with: a running key would have moved to 0.25.
  EXPECT_FLOAT_EQ(far->transform().position().y, 0) << "exactly 20 away is far";
  EXPECT_NEAR(far->transform().eulerAngles().y, 0, 1e-3);
  EXPECT_FLOAT_EQ(near->transform().position().y, 0.25f);
}

}  // namespace
