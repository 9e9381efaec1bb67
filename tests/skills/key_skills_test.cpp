// Key making, find key and the markers over other players' key pickups.
#include "match/maze/MazeManager.h"
#include "match/skills/KeySkills.h"
#include "match/world/Object_AnotherKey.h"
#include "match/world/Object_Key.h"
#include "platform/net/net.h"
#include "platform/ui/ui.h"
#include "tests/skills/skills_fixture.h"

namespace skilltest {
namespace {

class KeySkills : public OfflineGame {
 protected:
  // Spawns a new character, keeps it in pc and returns its button, or null when the spawn failed
  // or the active row does not hold exactly one button. A second call in a test stands for a
  // respawn and replaces pc.
  eng::GameObject* withSkill(int id) {
    pc = spawn(makeCharacter({.skill1 = id}));
    return pc && active().size() == 1 ? active()[0] : nullptr;
  }
  Player_Controller* pc = nullptr;
};

TEST_F(KeySkills, KeyMakingDropsAOneUseKeyThatThePlayerTakesAtOnce) {
  eng::GameObject* b = withSkill(12);
  ASSERT_NE(b, nullptr);
  ASSERT_FALSE(gm->Key);
  ASSERT_TRUE(tap(*b));
  EXPECT_TRUE(b->getComponent<Skill_Cooltime>()->Cool);
  EXPECT_TRUE(gm->MM->keymake);
  // No step has run since the tap, so the key can still be seen before the player picks it up.
  auto keys = allOf<Object_Key>();
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_TRUE(keys[0]->OnceKey);
  EXPECT_TRUE(eng::nearlyEqual(keys[0]->transform().position(), pc->transform().position()));
  EXPECT_EQ(keys[0]->transform().parent(), &gm->MM->mh->transform()) << "it goes with the maze";
  step(2);
  EXPECT_TRUE(gm->Key);
  EXPECT_TRUE(pc->Oncekey) << "a one-use key is not dropped again at death";
}

TEST_F(KeySkills, KeyMakingWhileHoldingAKeyOnlySaysSo) {
  eng::GameObject* b = withSkill(12);
  ASSERT_NE(b, nullptr);
  // Gives the player a key directly, without a key object in the maze, so the empty list below
  // proves that the press made none.
  pc->Key();
  const unsigned sounds = skillSounds();
  ASSERT_TRUE(tap(*b));
  EXPECT_EQ(skillSounds(), sounds + 1) << "the skill sound plays also for a refused press";
  EXPECT_TRUE(queuedOnAlert2(lang("keyexist"), 3));
  EXPECT_FALSE(b->getComponent<Skill_Cooltime>()->exestart) << "no cool-down";
  EXPECT_TRUE(allOf<Object_Key>().empty());
  EXPECT_FALSE(gm->MM->keymake);

  // Once the key is spent the same button makes one, in the same maze again too.
  pc->useKey();
  // The refused press started no cool-down, so this tap arrives without any waiting.
  ASSERT_TRUE(tap(*b));
  step(2);
  EXPECT_TRUE(gm->Key);
  pc->useKey();
  // Ends the cool-down of the last use by hand, so the next tap can arrive. keymake is still set
  // from that use, and the press has to work in spite of it.
  b->getComponent<Skill_Cooltime>()->EndCooltime();
  ASSERT_TRUE(tap(*b));
  step(2);
  EXPECT_TRUE(gm->Key) << "the press does not test whether a key was made";
}

TEST_F(KeySkills, AKeyMakingButtonMadeAfterAKeyWasMadeStaysOffForItsLife) {
  ASSERT_NE(withSkill(12), nullptr);
  // Set between two spawns on purpose: a button takes the flag into account when it starts, not
  // when it is pressed.
  gm->MM->keymake = true;  // a key was made in this maze

  // The button of a respawn in the same maze.
  eng::Ref<eng::GameObject> b = withSkill(12);
  ASSERT_TRUE(b);
  auto* sc = b->getComponent<Skill_Cooltime>();
  EXPECT_FALSE(sc->exestart);
  // The area is off although no cool-down runs, so there is no cool-down end that could switch it
  // on again.
  EXPECT_FALSE(sc->bc->enabled());
  EXPECT_FALSE(tap(*b));
  EXPECT_TRUE(allOf<Object_Key>().empty());

  // The next maze clears the flag; this button stays off.
  gm->MM->Reset();
  EXPECT_FALSE(gm->MM->keymake);
  // A second of steps with the flag cleared shows that the button does not look at it again.
  runSeconds(1);
  EXPECT_FALSE(sc->bc->enabled());
  EXPECT_FALSE(tap(*b));

  // A spawn after that is usable again.
  eng::GameObject* fresh = withSkill(12);
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(fresh->getComponent<Skill_Cooltime>()->bc->enabled());
  EXPECT_TRUE(tap(*fresh));
  step(2);
  EXPECT_TRUE(gm->Key);
}

TEST_F(KeySkills, TheKeyPointerTurnsTowardAKeyWithThePlayerAndGoesAfterFourSeconds) {
  eng::GameObject* b = withSkill(23);
  ASSERT_NE(b, nullptr);
  const eng::Vec3 at = pc->transform().position();
  eng::Ref<eng::GameObject> key = eng::instantiate("Map/Key", at + eng::Vec3{4, 0, 0}, eng::Quat{});
  ASSERT_TRUE(tap(*b));
  EXPECT_TRUE(b->getComponent<Skill_Cooltime>()->Cool);
  auto pointers = allOf<Object_FindKey>();
  ASSERT_EQ(pointers.size(), 1u);
  // The pointer component sits on a child. Its parent is the object that hangs on the player,
  // turns toward the key and has to disappear as a whole.
  eng::Ref<eng::GameObject> root = &pointers[0]->transform().parent()->gameObject();
  ASSERT_EQ(root->transform().parent(), &pc->transform()) << "the pointer hangs on the player";
  EXPECT_EQ(root->transform().localPosition(), (eng::Vec3{0, 0, 0}));

  // The cosine of the angle between the pointer's forward direction and the key: 1 is a perfect
  // aim, and 0.999 allows about 2.6 degrees.
  auto aimsAt = [&](const eng::GameObject& k) {
    const eng::Vec3 to = (k.transform().position() - root->transform().position()).normalized();
    return eng::dot(root->transform().forward(), to);
  };
  step();
  EXPECT_GT(aimsAt(*key), 0.999f);

  // It goes with the player and aims again, also at another key once this one went.
  pc->transform().setPosition(at + eng::Vec3{0, 0, 3});
  step();
  EXPECT_TRUE(eng::nearlyEqual(root->transform().position(), pc->transform().position()));
  EXPECT_GT(aimsAt(*key), 0.999f);
  eng::destroy(key.get());
  // Seen from the moved player this key lies at (-3, 0, 3) and the destroyed one at (4, 0, -3),
  // nearly opposite, so a pointer that kept its old aim would fail clearly.
  eng::Ref<eng::GameObject> other = eng::instantiate("Map/Key", at + eng::Vec3{-3, 0, 6}, eng::Quat{});
  step(2);
  EXPECT_GT(aimsAt(*other), 0.999f);

  // Four steps, 0.08 s, have run since the tap. This wait ends at 3.88 s and the next at 4.08 s,
  // around the 4 s limit.
  runSeconds(3.8f);
  EXPECT_TRUE(root);
  runSeconds(0.2f);
  EXPECT_FALSE(root) << "the whole pointer goes just after 4 s";
  EXPECT_TRUE(pc) << "and only the pointer";
}

TEST_F(KeySkills, WithoutAnyKeyThePointerStaysStillAndStillGoes) {
  eng::GameObject* b = withSkill(23);
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(tap(*b));
  auto pointers = allOf<Object_FindKey>();
  ASSERT_EQ(pointers.size(), 1u);
  eng::Ref<eng::GameObject> root = &pointers[0]->transform().parent()->gameObject();
  // Compared exactly later on, so even a small turn without a target would be noticed.
  const eng::Quat turn = root->transform().localRotation();
  runSeconds(2);
  EXPECT_EQ(root->transform().localRotation(), turn);
  runSeconds(2.1f);
  EXPECT_FALSE(root);
}

// Client 1's player runs over two keys near client 0's camera: client 0 shows a
// marker over that player for each, and keeps both keys.
TEST(KeyMarkersInARoom, EveryPickupSeenNearTheCameraGetsItsOwnMarker) {
  Room room(2);
  Player_Controller* mine = room.spawn(0, makeCharacter({}));
  Player_Controller* theirs = room.spawn(1, makeCharacter({}));
  ASSERT_TRUE(mine && theirs);
  eng::Vec3 start;
  // Work on a client's objects goes through room.h.in with that client's number. Here client 0
  // supplies the start position for both keys.
  room.h.in(0, [&] { start = mine->transform().position(); });
  const eng::Vec3 first = start + eng::Vec3{0, 0, 3}, second = start + eng::Vec3{0, 0, 5};
  std::vector<eng::Ref<Object_Key>> keys;
  room.h.in(0, [&] {
    for (eng::Vec3 p : {first, second})
      keys.emplace_back(eng::instantiate("Map/Key", p, eng::Quat{})->getComponent<Object_Key>());
  });
  // Places the other player 2 units before the first key and lets half a second pass, so client 0
  // sees it there before any key is touched.
  room.h.in(1, [&] { theirs->transform().setPosition(first - eng::Vec3{0, 0, 2}); });
  room.h.run(0.5);

  Player_Controller* copy = room.copy(0, 1);
  ASSERT_NE(copy, nullptr);
  size_t most = 0;
  for (int i = 0; i < 40; ++i) {
    // The offset from the first key runs from -1 to 0.15 * 39 - 1 = 4.85. The keys lie at 0 and 2,
    // so the player crosses the first near i = 7 and the second at i = 20.
    room.h.in(1, [&] { theirs->transform().setPosition(first + eng::Vec3{0, 0, 0.15f * i - 1}); });
    room.h.step();
    room.h.in(0, [&] {
      auto markers = allOf<Object_AnotherKey>();
      // Markers go away by themselves, so the highest number seen in any one step is kept. It
      // reaches 2 only if the first marker is still there when the second appears.
      most = std::max(most, markers.size());
      for (auto* m : markers) EXPECT_EQ(m->player.get(), &copy->gameObject());
    });
  }
  EXPECT_EQ(most, 2u) << "one marker per key touched, both at once";
  room.h.in(0, [&] {
    for (auto& k : keys) {
      ASSERT_TRUE(k) << "the keys stay for this client";
      EXPECT_FALSE(k->getKey);
    }
    EXPECT_FALSE(GameManager::GM->Key);
  });
  // No key has been touched for a while, so this wait outlasts the newest marker too.
  room.h.run(1.2);
  room.h.in(0, [&] { EXPECT_TRUE(allOf<Object_AnotherKey>().empty()); });
}

}  // namespace
}  // namespace skilltest
