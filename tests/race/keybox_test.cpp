// Key boxes: opened by the local player with a key, sinking away in one second;
// "NeedKey" without one; one spare key after the stage's delay of presence.
#include <vector>

#include "match/world/Object_Key.h"
#include "match/world/Object_KeyBox.h"
#include "race_fixture.h"

namespace {

// Sets a player down in front of a key box, moves it into contact and checks what the box, the
// held key and the alert label do. The touch tests start the player at z 2 and move it to z 4.3,
// against a box at z 5; the flag clear then tells whether the box is opening. The spare key test
// instead leaves the player standing away from the box and lets its timer run. Spare keys are
// found by tag and place, since the box gives no handle to them.
class KeyBoxes : public racetest::OfflineRace {
 protected:
  // A box on the exit cell of stage n, set up as the builder does.
  Object_KeyBox* makeBox(eng::Vec3 at, int stage = 0) {
    eng::GameObject* o = eng::instantiate("Map/KeyBox", at, eng::Quat{});
    auto* box = o->getComponent<Object_KeyBox>();
    box->Setting(stage);
    return box;
  }
  racetest::BarePlayer me(eng::Vec3 at) {
    auto p = racetest::localPlayer(at);
    s.gm->PlayerTransform = p.pc;
    step();
    return p;
  }
  // Compares x and z but not height, because a lying key changes its own height once it runs.
  std::vector<eng::GameObject*> keysNear(eng::Vec3 at) {
    std::vector<eng::GameObject*> out;
    for (eng::GameObject* o : world.findAllWithTag("Object_Key")) {
      const eng::Vec3 p = o->transform().position();
      if (std::abs(p.x - at.x) < 1e-4f && std::abs(p.z - at.z) < 1e-4f) out.push_back(o);
    }
    return out;
  }
};

TEST_F(KeyBoxes, WalkingInWithoutAKeyOnlyShowsNeedKey) {
  auto p = me({0, 0, 2});
  eng::Ref<Object_KeyBox> box = makeBox({0, 0, 5});
  // The player's capsule has a radius of 0.18, so its front reaches z 4.48.
  p.object->transform().setPosition({0, 0, 4.3f});
  step();
  ASSERT_EQ(racetest::count(s.alert2, LangManager::LM->getLang("NeedKey")), 1);
  EXPECT_FLOAT_EQ(s.alert2->Q.back().seconds, 2);
  EXPECT_FALSE(box->clear);
  // Twice the time an opened box takes to vanish, so a box still in place afterwards was never
  // opening.
  runSeconds(2);
  ASSERT_TRUE(box);
  EXPECT_TRUE(eng::nearlyEqual(box->transform().position(), {0, 0, 5}));
}

TEST_F(KeyBoxes, AKeySpentOnTheBoxSinksItInOneSecondWhileTheLockRises) {
  for (bool once : {false, true}) {
    SCOPED_TRACE(once ? "one-use key" : "key");
    auto p = me({0, 0, 2});
    once ? p.pc->KeyOnce() : p.pc->Key();
    eng::Ref<Object_KeyBox> box = makeBox({0, 0, 5});
    eng::Transform* lock = box->transform().child(0);
    // The start height is kept because the lock is measured relative to the box, which is itself
    // sinking: after half a second the box is 1.0 lower and the lock 0.5 further out of it.
    const float lockY = lock->localPosition().y;
    p.object->transform().setPosition({0, 0, 4.3f});
    step();
    ASSERT_TRUE(box->clear);
    EXPECT_FALSE(s.gm->Key) << "the key is spent";
    EXPECT_FALSE(p.pc->Oncekey);
    EXPECT_TRUE(box->getComponent<eng::AudioSource>()->isPlaying());
    runSeconds(0.5f);
    ASSERT_TRUE(box);
    EXPECT_NEAR(box->transform().position().y, -1.0f, 0.05f) << "two units a second along its up axis";
    EXPECT_NEAR(lock->localPosition().y - lockY, 0.5f, 0.05f) << "one unit a second out of the box";
    runSeconds(0.5f);
    EXPECT_FALSE(box) << "gone after one second: the exit is free";
    // The next pass puts its box at the same spot, so the old player must be gone first or it
    // would already be standing against it.
    eng::destroy(p.object);
    step();
  }
}

TEST_F(KeyBoxes, AnOpeningBoxTakesNoSecondKey) {
  auto p = me({0, 0, 2});
  p.pc->Key();
  Object_KeyBox* box = makeBox({0, 0, 5});
  p.object->transform().setPosition({0, 0, 4.3f});
  step();
  ASSERT_TRUE(box->clear);
  p.pc->Key();
  // Stepping out and back in gives the box a fresh touch while it is still sinking.
  p.object->transform().setPosition({0, 0, 2});
  step();
  p.object->transform().setPosition({0, 0, 4.3f});
  step();
  EXPECT_TRUE(s.gm->Key) << "the second key is kept";
}

TEST_F(KeyBoxes, AnotherClientsPlayerNeverOpensThisClientsBox) {
  auto other = racetest::otherPlayer(world, {0, 0, 2});
  Object_KeyBox* box = makeBox({0, 0, 5});
  // Set directly, with no local player: the key is there, so the toucher belonging to another
  // client is what keeps the box shut.
  s.gm->Key = true;
  step();
  other.object->transform().setPosition({0, 0, 4.3f});
  step(3);
  EXPECT_FALSE(box->clear);
  EXPECT_TRUE(s.gm->Key);
  EXPECT_TRUE(s.alert2->Q.empty());
}

TEST_F(KeyBoxes, TheSpareKeyDropsAfterTheStagesDelayOfTheLocalPlayersPresence) {
  struct Case {
    int stage;
    float delay;
  };
  for (Case c : {Case{0, 100}, Case{7, 2500}}) {
    SCOPED_TRACE(c.stage);
    // Stage 7 lands at x 70, away from the spare key that the stage 0 case leaves lying at x 0.
    const eng::Vec3 at{static_cast<float>(10 * c.stage), 0, 5};
    Object_KeyBox* box = makeBox(at, c.stage);
    EXPECT_FLOAT_EQ(box->deletetime, c.delay);
    runSeconds(30);  // no local player yet: this time does not count
    // Eight units in front of the box: being present is enough for the timer, and the player is
    // too far off to pick up the dropped key.
    auto p = me({at.x, 0, -3});
    // The timer sums fixed steps in single precision: over 2500 s that comes to
    // a few steps, well inside half a percent.
    runSeconds(c.delay * 0.995f);
    EXPECT_TRUE(keysNear({at.x, 0, at.z - 1}).empty());
    // For stage 7 the first run ends at 2487.5 s with no key; this one adds 12.7 s and passes
    // 2500.
    runSeconds(c.delay * 0.005f + 0.2f);
    EXPECT_EQ(keysNear({at.x, 0, at.z - 1}).size(), 1u) << "in front of the box, once";
    runSeconds(5);
    EXPECT_EQ(keysNear({at.x, 0, at.z - 1}).size(), 1u);
    eng::destroy(p.object);
    eng::destroy(&box->gameObject());
    step();
  }
}

TEST_F(KeyBoxes, AnOpenedBoxDropsNoSpareKey) {
  auto p = me({0, 0, 2});
  p.pc->Key();
  Object_KeyBox* box = makeBox({0, 0, 5});
  // Written after makeBox, since Setting fills in the stage's delay. Half a second is shorter than
  // the second the box takes to sink, so a timer that kept counting would drop its key before the
  // box is gone.
  box->deletetime = 0.5f;
  p.object->transform().setPosition({0, 0, 4.3f});
  step();
  ASSERT_TRUE(box->clear);
  runSeconds(2);
  EXPECT_TRUE(keysNear({0, 0, 4}).empty());
}

}  // namespace
