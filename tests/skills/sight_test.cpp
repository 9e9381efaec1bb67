// The sight skills: hawk-eye, observation and key observation, their guards,
// the camera height they share and what they do with nobody or no key to show.
#include "match/player/Follow_Camera.h"
#include "match/skills/SightSkills.h"
#include "platform/net/net.h"
#include "tests/skills/skills_fixture.h"

namespace skilltest {
namespace {

class Sight : public OfflineGame {
 protected:
  // Spawns a character with these skills; the buttons in slot order.
  std::vector<eng::GameObject*> withSkills(int a, int b = 0) {
    pc = spawn(makeCharacter({.skill1 = a, .skill2 = b}));
    fc = gm->FC.get();
    return pc && fc ? active() : std::vector<eng::GameObject*>{};
  }
  eng::GameObject* own() const { return &pc->gameObject(); }
  static unsigned ownSounds(const eng::GameObject& b) {
    return b.getComponent<eng::AudioSource>()->playCount();
  }
  eng::GameObject* makeKey(eng::Vec3 at) { return eng::instantiate("Map/Key", at, eng::Quat{}); }

  Player_Controller* pc = nullptr;
  Follow_Camera* fc = nullptr;
};

TEST_F(Sight, HawkeyeLiftsTheCameraForFiveSecondsAndIgnoresPressesMeanwhile) {
  auto buttons = withSkills(7);
  ASSERT_EQ(buttons.size(), 1u);
  eng::GameObject* b = buttons[0];
  auto* hawk = b->getComponent<Skill_Hawkeye>();
  auto* sc = b->getComponent<Skill_Cooltime>();
  const unsigned sounds = skillSounds();

  ASSERT_TRUE(tap(*b));
  EXPECT_EQ(fc->vogan2, 9) << "the first step comes with the press";
  EXPECT_TRUE(sc->Cool);
  EXPECT_EQ(skillSounds(), sounds + 2) << "the use and the skill sound";
  EXPECT_EQ(ownSounds(*b), 1u);
  step();
  EXPECT_NEAR(fc->transform().position().y, fc->vogan + 9, 1e-4f);

  // A press while the effect runs starts nothing, not even the cool-down.
  runSeconds(1);
  const float left = hawk->eyetime, done = sc->cooltime;
  hawk->eye();
  EXPECT_EQ(hawk->eyetime, left);
  EXPECT_EQ(sc->cooltime, done);
  EXPECT_EQ(skillSounds(), sounds + 2);

  runSeconds(3.8f);
  EXPECT_EQ(fc->vogan2, 9);
  runSeconds(0.3f);
  EXPECT_EQ(fc->vogan2, 0);
  EXPECT_FALSE(hawk->s);
  EXPECT_EQ(fc->Target.get(), own());
}

TEST_F(Sight, TheSightEffectsShareTheHeightAndTheFirstToEndClearsIt) {
  auto buttons = withSkills(7, 39);
  ASSERT_EQ(buttons.size(), 2u);
  auto* hawk = buttons[0]->getComponent<Skill_Hawkeye>();
  auto* viewKey = buttons[1]->getComponent<Skill_ViewKey>();
  eng::Ref<eng::GameObject> key = makeKey(pc->transform().position() + eng::Vec3{8, 0, 8});
  ASSERT_TRUE(tap(*buttons[0]));
  ASSERT_TRUE(tap(*buttons[1]));
  EXPECT_EQ(fc->Target.get(), key.get());
  // Both write in every step; the key observation, started later, writes last.
  runSeconds(1);
  EXPECT_EQ(fc->vogan2, 1.5f);

  // Key observation ends first (3 s): the camera comes back and the height
  // goes to 0 while hawk-eye still runs, which writes its height again at its
  // next step.
  int steps = 0;
  while (viewKey->s && steps++ < 150) step();
  ASSERT_FALSE(viewKey->s);
  EXPECT_TRUE(hawk->s);
  EXPECT_EQ(fc->Target.get(), own());
  EXPECT_EQ(fc->vogan2, 0);
  step();
  EXPECT_EQ(fc->vogan2, 9);
  runSeconds(1.5f);
  EXPECT_EQ(fc->vogan2, 9);
  runSeconds(0.6f);
  EXPECT_FALSE(hawk->s);
  EXPECT_EQ(fc->vogan2, 0);
}

TEST_F(Sight, ObservationSetsItsHeightOnceWhileHawkeyeWritesItsOwnEveryStep) {
  auto buttons = withSkills(21, 7);
  ASSERT_EQ(buttons.size(), 2u);
  auto* view = buttons[0]->getComponent<Skill_ViewAnother>();
  auto* hawk = buttons[1]->getComponent<Skill_Hawkeye>();
  // Another player object, away from the caster (the skill reads only places).
  eng::GameObject* other = world.createObject("Other", &eng::find("PlayerManager")->transform());
  other->transform().setPosition(pc->transform().position() + eng::Vec3{0, 0, 8});

  ASSERT_TRUE(tap(*buttons[0]));
  ASSERT_EQ(fc->Target.get(), other);
  EXPECT_EQ(fc->vogan2, 4);
  runSeconds(0.5f);
  ASSERT_TRUE(tap(*buttons[1]));
  step();
  EXPECT_EQ(fc->vogan2, 9);
  fc->vogan2 = 2;  // whatever writes last holds until the next write
  step();
  EXPECT_EQ(fc->vogan2, 9) << "hawk-eye writes again, observation does not";

  // Observation ends first (4 s): own player and height 0, then hawk-eye's 9.
  for (int i = 0; i < 300 && view->s; ++i) step();
  EXPECT_EQ(fc->Target.get(), own());
  EXPECT_TRUE(hawk->s);
  step();
  EXPECT_EQ(fc->vogan2, 9);
  for (int i = 0; i < 300 && hawk->s; ++i) step();
  EXPECT_EQ(fc->vogan2, 0);
}

TEST_F(Sight, ObservationAloneTakesTheEleventhPickAndSaysNobodyIsThere) {
  auto buttons = withSkills(21);
  ASSERT_EQ(buttons.size(), 1u);
  auto* view = buttons[0]->getComponent<Skill_ViewAnother>();
  ASSERT_TRUE(tap(*buttons[0]));
  EXPECT_EQ(view->i, 11);
  EXPECT_EQ(fc->Target.get(), own()) << "the eleventh pick is followed: the caster";
  EXPECT_EQ(fc->vogan2, 0) << "the untested pick sets no height";
  EXPECT_TRUE(queuedOnAlert2(lang("noviewanother"), 2));
  EXPECT_EQ(ownSounds(*buttons[0]), 0u);
  EXPECT_TRUE(buttons[0]->getComponent<Skill_Cooltime>()->Cool) << "the cool-down is used up";
  runSeconds(4.1f);
  EXPECT_FALSE(view->s);
  EXPECT_EQ(fc->Target.get(), own());
}

TEST_F(Sight, ObservationAfterThePlayerObjectWentFindsNobodyWithoutFailing) {
  auto buttons = withSkills(21);
  ASSERT_EQ(buttons.size(), 1u);
  eng::Ref<eng::GameObject> b = buttons[0];
  net::destroy(&pc->gameObject());
  step();
  ASSERT_TRUE(b) << "buttons stay until the next spawn";
  ASSERT_EQ(eng::find("PlayerManager")->transform().childCount(), 0);
  b->getComponent<Skill_ViewAnother>()->eye();
  EXPECT_TRUE(queuedOnAlert2(lang("noviewanother"), 2));
  EXPECT_FALSE(fc->Target);
  runSeconds(4.1f);
  EXPECT_FALSE(b->getComponent<Skill_ViewAnother>()->s);
}

TEST_F(Sight, KeyObservationWithoutAKeyOnlyUsesTheCooldown) {
  auto buttons = withSkills(39);
  ASSERT_EQ(buttons.size(), 1u);
  ASSERT_EQ(world.findWithTag("Object_Key"), nullptr);
  const unsigned sounds = skillSounds();
  ASSERT_TRUE(tap(*buttons[0]));
  EXPECT_TRUE(buttons[0]->getComponent<Skill_Cooltime>()->Cool);
  EXPECT_EQ(skillSounds(), sounds + 2);
  EXPECT_EQ(ownSounds(*buttons[0]), 0u);
  runSeconds(1);
  EXPECT_EQ(fc->Target.get(), own());
  EXPECT_EQ(fc->vogan2, 0);
}

TEST_F(Sight, KeyObservationShowsAKeyForThreeSecondsAndKeepsItWhileItExists) {
  auto buttons = withSkills(39);
  ASSERT_EQ(buttons.size(), 1u);
  auto* viewKey = buttons[0]->getComponent<Skill_ViewKey>();
  auto* sc = buttons[0]->getComponent<Skill_Cooltime>();
  const eng::Vec3 at = pc->transform().position();
  eng::Ref<eng::GameObject> first = makeKey(at + eng::Vec3{6, 0, 6});

  ASSERT_TRUE(tap(*buttons[0]));
  EXPECT_EQ(fc->Target.get(), first.get());
  EXPECT_EQ(ownSounds(*buttons[0]), 1u);
  step();
  EXPECT_EQ(fc->vogan2, 1.5f);
  EXPECT_NEAR(fc->transform().position().x, first->transform().position().x, 1e-4f);
  runSeconds(2.8f);
  EXPECT_EQ(fc->vogan2, 1.5f);
  runSeconds(0.3f);
  EXPECT_EQ(fc->Target.get(), own());
  EXPECT_EQ(fc->vogan2, 0);

  // The key is kept while it exists; once it is gone another is found.
  eng::Ref<eng::GameObject> second = makeKey(at + eng::Vec3{-6, 0, 6});
  sc->EndCooltime();
  viewKey->Key();
  EXPECT_EQ(viewKey->key.get(), first.get());
  runSeconds(3.2f);
  eng::destroy(first.get());
  step();
  sc->EndCooltime();
  viewKey->Key();
  EXPECT_EQ(viewKey->key.get(), second.get());
  EXPECT_EQ(fc->Target.get(), second.get());
  runSeconds(3.2f);
}

TEST_F(Sight, AKeyObservationPressDuringItsEffectCountsTheTimeTwice) {
  auto buttons = withSkills(39);
  ASSERT_EQ(buttons.size(), 1u);
  auto* viewKey = buttons[0]->getComponent<Skill_ViewKey>();
  makeKey(pc->transform().position() + eng::Vec3{6, 0, 6});
  viewKey->Key();
  runSeconds(1);
  // Only a cool-down under 3 s lets such a press through.
  viewKey->Key();
  EXPECT_NEAR(viewKey->eyetime, 3 - kStep, 1e-5f) << "back to 3, and the new routine's first step";
  runSeconds(1.3f);
  EXPECT_TRUE(viewKey->s) << "both routines count: 3 s last 1.5 s";
  EXPECT_EQ(fc->vogan2, 1.5f);
  runSeconds(0.4f);
  EXPECT_FALSE(viewKey->s);
  EXPECT_EQ(fc->Target.get(), own());
  EXPECT_EQ(fc->vogan2, 0);
}

TEST_F(Sight, TheShownKeyGoingLetsTheCameraSpectateUntilTheEffectEndsThenTheOwnHeightIsBack) {
  // View 4.8 widened by wide eyesight (x 1.3), and the grade bonus of grade 4.
  pc = spawn(makeCharacter({.view = 4.8f, .grade = 4, .skill1 = 39, .skill2 = 2}));
  ASSERT_NE(pc, nullptr);
  fc = gm->FC.get();
  auto buttons = active();
  ASSERT_EQ(buttons.size(), 1u);
  const float height = fc->vogan;
  ASSERT_NEAR(height, 4.8f * 1.3f + 4 * 0.05f, 1e-4f);
  eng::Ref<eng::GameObject> key = makeKey(pc->transform().position() + eng::Vec3{6, 0, 6});
  ASSERT_TRUE(tap(*buttons[0]));
  step();
  eng::destroy(key.get());
  step(2);
  EXPECT_EQ(fc->Target.get(), own()) << "the camera picked a player by itself (here the only one)";
  EXPECT_EQ(fc->vogan, Follow_Camera::kSpectateHeight) << "at the spectating height meanwhile";
  EXPECT_EQ(fc->vogan2, 1.5f) << "the effect still runs";
  runSeconds(3);
  EXPECT_EQ(fc->Target.get(), own());
  EXPECT_EQ(fc->vogan2, 0);
  EXPECT_EQ(fc->vogan, height) << "the own player's view, grade bonus and wide eyesight are back";
  step();
  EXPECT_NEAR(fc->transform().position().y, height, 1e-4f);
}

// Observation in a room: client 0 observes client 1's player.
TEST(SightInARoom, ObservationFollowsAnotherPlayerWithItsNameAndComesBack) {
  Room room(2);
  Player_Controller* mine = room.spawn(0, makeCharacter({.skill1 = 21}));
  Player_Controller* theirs = room.spawn(1, makeCharacter({}));
  ASSERT_TRUE(mine && theirs);
  // Away from the caster, so that the copy is not taken for the caster itself.
  room.h.in(1, [&] { theirs->transform().setPosition({2.5f, 0.1f, 6}); });
  room.h.run(1);
  Player_Controller* copy = room.copy(0, 1);
  ASSERT_NE(copy, nullptr);

  Skill_ViewAnother* view = nullptr;
  Follow_Camera* fc = nullptr;
  room.h.in(0, [&] {
    fc = GameManager::GM->FC.get();
    view = rowChildren(GameManager::GM->SkillGrid.get()).at(0)->getComponent<Skill_ViewAnother>();
    view->eye();
    EXPECT_EQ(fc->Target.get(), &copy->gameObject());
    EXPECT_EQ(fc->vogan2, 4);
    EXPECT_TRUE(queuedOnAlert2(copy->PlayerName + lang("viewanother"), 3.5f)) << copy->PlayerName;
    EXPECT_EQ(view->gameObject().getComponent<eng::AudioSource>()->playCount(), 1u);
  });
  room.h.run(1);
  room.h.in(0, [&] {
    // Ignored while it runs: the same player, no second alert.
    const float left = view->eyetime;
    view->eye();
    EXPECT_EQ(view->eyetime, left);
    EXPECT_EQ(fc->Target.get(), &copy->gameObject());
  });

  // The observed player leaves: the camera spectates by itself meanwhile.
  room.h.in(1, [&] { net::destroy(&theirs->gameObject()); });
  room.h.run(0.5);
  room.h.in(0, [&] {
    EXPECT_TRUE(view->s);
    EXPECT_EQ(fc->Target.get(), &mine->gameObject()) << "the only player left";
    EXPECT_EQ(fc->vogan, Follow_Camera::kSpectateHeight);
  });
  room.h.run(3);
  room.h.in(0, [&] {
    EXPECT_FALSE(view->s);
    EXPECT_EQ(fc->Target.get(), &mine->gameObject());
    EXPECT_EQ(fc->vogan2, 0);
    EXPECT_EQ(fc->vogan, 4.5f) << "the caster's own view again";
  });
}

}  // namespace
}  // namespace skilltest
