// The passive skills: block passing, random speed, HP recovery, and two
// invincibility timers at once.
#include <algorithm>

#include "core/ViewManager.h"
#include "match/maze/MazeManager.h"
#include "match/player/HPManager.h"
#include "match/skills/PassiveSkills.h"
#include "match/skills/Skill_invincibility.h"
#include "tests/skills/skills_fixture.h"

namespace skilltest {
namespace {

// A wall block as the maze stands them: a 1 x 1 x 1 solid box at floor level.
eng::GameObject* makeBlock(const std::string& tag, eng::Vec3 at) {
  // The tag doubles as the template name under "Map/". When there is no such template, a plain box
  // with the tag stands in for the block.
  const std::string path = "Map/" + tag;
  eng::GameObject* b = eng::Templates::find(path) ? eng::instantiate(path, at, eng::Quat{}) : nullptr;
  if (!b) {
    // The moving blocks' own template also moves them; the tag is what counts.
    b = eng::createObject(tag);
    b->setTag(tag);
    b->addComponent<eng::BoxCollider>();
    b->transform().setPosition(at);
  }
  return b;
}

// An opened block keeps its collider but turns it into a trigger. The block must have a
// BoxCollider, since the result is not tested for null.
bool solid(const eng::GameObject& block) {
  return !block.getComponent<eng::BoxCollider>()->isTrigger();
}

class Passive : public OfflineGame {
 protected:
  Player_Controller* withSkill(int id, int hp = 2) {
    pc = spawn(makeCharacter({.hp = hp, .skill1 = id}));
    return pc;
  }
  // The icon of the skill (the only one in the passive row).
  Skill_Cooltime* icon() const {
    // Null when the passive row is empty, as with skill 0, so callers must know that a skill is
    // there before they use the result.
    auto row = passive();
    return row.empty() ? nullptr : row[0]->getComponent<Skill_Cooltime>();
  }
  // Walks the player along z with the joystick, one push a step.
  void walk(int steps, float dir = 1) {
    // The push is repeated before each step, so the player is driven for exactly this many steps.
    for (int i = 0; i < steps; ++i) {
      pc->Control(0, dir);
      step();
    }
  }
  float z() const { return pc->transform().position().z; }
  // A point dz in front of the player at height 0, whatever height the player stands at, so that
  // blocks are placed at floor level.
  eng::Vec3 ahead(float dz) const {
    const eng::Vec3 p = pc->transform().position();
    return {p.x, 0, p.z + dz};
  }

  Player_Controller* pc = nullptr;
};

TEST_F(Passive, EachBlockSkillOpensOrBreaksOnlyItsOwnKindsOfBlock) {
  enum Outcome { Stops, Passes, Breaks };
  struct Case {
    int skill;
    const char* tag;
    Outcome outcome;
  };
  const Case cases[] = {
      {4, "Block_Sand", Passes},    {4, "Block_Ice", Stops},      {4, "Block_Rotate", Stops},
      {4, "Block_Normal", Stops},   {5, "Block_Ice", Breaks},     {5, "Block_Sand", Stops},
      {28, "Block_Rotate", Passes}, {28, "Block_Sand", Stops},    {30, "Block_Sand", Passes},
      {30, "Block_Ice", Passes},    {30, "Block_Rotate", Passes}, {30, "Block_Normal", Stops},
      {0, "Block_Sand", Stops},
  };
  // Each case spawns a new player, so no cool-down carries over from the one before.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "skill " << c.skill << " against " << c.tag);
    ASSERT_NE(withSkill(c.skill), nullptr);
    // The block is 1 deep and centred 1.5 ahead, so its near face is 1 unit from the player's
    // centre.
    eng::Ref<eng::GameObject> block = makeBlock(c.tag, ahead(1.5f));
    const float blockZ = block->transform().position().z;
    step();
    walk(50);
    if (c.outcome == Stops) {
      // The faces lie 0.5 before and behind the block's centre. A stopped player stays before the
      // near one, and a passing player must get beyond the far one.
      EXPECT_LT(z(), blockZ - 0.5f);
      ASSERT_TRUE(block);
      EXPECT_TRUE(solid(*block));
      // Skill 0 has no icon, and icon() would return null.
      if (c.skill) {
        EXPECT_FALSE(icon()->Cool) << "a block of another kind uses nothing";
      }
    } else {
      EXPECT_GT(z(), blockZ + 0.5f);
      EXPECT_TRUE(icon()->Cool);
      if (c.outcome == Breaks) {
        EXPECT_FALSE(block);
      } else {
        ASSERT_TRUE(block) << "passing breaks nothing";
        EXPECT_TRUE(solid(*block)) << "solid again once the contact ended";
      }
    }
    // A block left standing would be in the way of the next case's player. A broken one is gone
    // already and its Ref is false.
    if (block) eng::destroy(block.get());
    step();
  }
}

TEST_F(Passive, ABlockTouchedWhileTheIconCoolsStaysSolidAndAnOpenedOneStillCloses) {
  ASSERT_NE(withSkill(4), nullptr);
  eng::Ref<eng::GameObject> first = makeBlock("Block_Sand", ahead(1.5f));
  // Centres 1 apart make the two blocks touch. The player therefore meets the second while still
  // inside the first, with the icon cooling from opening it.
  eng::Ref<eng::GameObject> second = makeBlock("Block_Sand", ahead(2.5f));
  const float firstZ = first->transform().position().z;
  step();
  bool firstOpened = false;
  for (int i = 0; i < 40; ++i) {
    walk(1);
    // Looked at after each step and remembered, so the opening is noticed whenever it happens
    // during the walk.
    firstOpened = firstOpened || !solid(*first);
    ASSERT_TRUE(solid(*second)) << "touched while the icon cools";
  }
  EXPECT_TRUE(firstOpened);
  EXPECT_GT(z(), firstZ - 0.5f) << "inside the first block";
  EXPECT_LT(z(), firstZ + 0.5f) << "stopped by the second";
  // The player still stands inside it, so the contact has not ended and the block must not close
  // around the player.
  EXPECT_FALSE(solid(*first));

  // Back out while the icon still cools: the first closes all the same.
  walk(30, -1);
  // The cool-down has to be running still, or the closing below could be the work of its end and
  // not of the contact's end.
  ASSERT_TRUE(icon()->Cool);
  EXPECT_LT(z(), firstZ - 0.5f);
  EXPECT_TRUE(solid(*first));
}

TEST_F(Passive, ABlockOpenedAroundAPlayerWhoDiesInsideItClosesWhenThePlayerGoes) {
  ASSERT_NE(withSkill(30), nullptr);
  eng::Ref<eng::GameObject> block = makeBlock("Block_Sand", ahead(1.5f));
  const float blockZ = block->transform().position().z;
  step();
  // Walks until the player's centre reaches the block's centre; the limit of 60 steps ends the
  // loop if the block never opens.
  for (int i = 0; i < 60 && z() < blockZ; ++i) walk(1);
  ASSERT_FALSE(solid(*block));
  pc->Dead();
  // Long enough for the dead player's object to be removed, which the next line requires before
  // the block is looked at.
  runSeconds(5);
  ASSERT_FALSE(gm->PlayerTransform) << "the player object is gone";
  ASSERT_TRUE(block);
  EXPECT_TRUE(solid(*block)) << "no contact end comes for a removed player";
}

// The blocks of a built maze, with their pools, tags and sizes: a player who
// passes all blocks walks through a sand and an ice wall between two open cells.
TEST_F(Passive, InABuiltMazeThePlayerWalksThroughSandAndIceWalls) {
  ASSERT_NE(withSkill(30), nullptr);
  // Builds a real maze from a freshly made map code, so the walls differ from makeBlock's single
  // boxes in where and how they stand.
  ASSERT_TRUE(gm->MM->Recive(gm->MM->MakeMapCode()));
  step(2);
  // A cell is open when a sphere of radius 0.3 at height 0.45 meets nothing solid. Triggers do not
  // block, and the player's own colliders are left out, or the cell the player stands in would
  // count as closed.
  auto open = [&](eng::Vec3 cell) {
    for (eng::Collider* c : world.physics().overlapSphere({cell.x, 0.45f, cell.z}, 0.3f))
      if (!c->isTrigger() && !c->gameObject().getComponentInParent<Player_Controller>()) return false;
    return true;
  };
  for (const char* tag : {"Block_Sand", "Block_Ice"}) {
    SCOPED_TRACE(tag);
    // A wall of this kind with open cells on two opposite sides.
    eng::Ref<eng::GameObject> wall;
    eng::Vec3 from, dir;
    for (eng::GameObject* b : world.findAllWithTag(tag)) {
      const eng::Vec3 p = b->transform().position();
      // Two directions are enough: each is tested on both sides of the wall, so the opposite ones
      // would only repeat the same pairs of cells.
      for (eng::Vec3 d : {eng::Vec3{0, 0, 1}, eng::Vec3{1, 0, 0}})
        if (!wall && open(p - d) && open(p + d)) {
          // The first match is kept, because the condition above asks for an empty wall. from is
          // the cell before the wall and dir points through it.
          wall = b;
          from = p - d;
          dir = d;
        }
    }
    ASSERT_TRUE(wall) << "no such wall in this maze";
    pc->transform().setPosition({from.x, 0.1f, from.z});
    // Takes the length from the icon, so the wait still fits when the skill's cool-down changes.
    // Without it the ice wall would be met while the icon cools from the sand wall and would stay
    // solid.
    runSeconds(icon()->cooltimemax + 0.5f);  // the cool-down from the last wall ends
    ASSERT_FALSE(icon()->Cool);
    for (int i = 0; i < 30; ++i) {
      pc->Control(dir.x, dir.z);
      step();
    }
    // On the far side, standing on the stage's floor.
    const eng::Vec3 to = from + dir * 2;
    // The target is two cells from the start: from is p - d, so from + 2d is p + d, the open cell
    // behind the wall.
    const eng::Vec3 at = pc->transform().position();
    EXPECT_LT(eng::distance({at.x, 0, at.z}, {to.x, 0, to.z}), 0.5f)
        << "from " << from.x << "," << from.z << " to " << to.x << "," << to.z;
    EXPECT_NEAR(at.y, testfloor::kMazeFloor, 0.02f)
        << "from " << from.x << "," << from.z << " to " << to.x << "," << to.z;
    ASSERT_TRUE(wall) << "passing all blocks breaks none";
    EXPECT_TRUE(solid(*wall));
  }
}

TEST(PassiveInARoom, ABrokenIceBlockIsGoneOnThisClientOnly) {
  Room room(2);
  Player_Controller* breaker = room.spawn(0, makeCharacter({.skill1 = 5}));
  ASSERT_NE(breaker, nullptr);
  eng::Vec3 at;
  room.h.in(0, [&] {
    const eng::Vec3 p = breaker->transform().position();
    at = {p.x, 0, p.z + 1.5f};
  });
  // Every client builds its own copy of the maze's blocks.
  eng::Ref<eng::GameObject> here = room.h.in(0, [&] { return makeBlock("Block_Ice", at); });
  // One block is made in each client's world at the same place, so breaking one can be told apart
  // from breaking both.
  eng::Ref<eng::GameObject> there = room.h.in(1, [&] { return makeBlock("Block_Ice", at); });
  for (int i = 0; i < 90; ++i) {
    room.h.in(0, [&] { breaker->Control(0, 1); });
    room.h.step();
  }
  // Gives client 1 time to receive the last movement before its copy is looked at.
  room.h.run(0.5);
  room.h.in(0, [&] {
    EXPECT_FALSE(here);
    EXPECT_GT(breaker->transform().position().z, at.z + 0.5f);
  });
  room.h.in(1, [&] {
    ASSERT_TRUE(there);
    EXPECT_TRUE(solid(*there));
    Player_Controller* copy = nullptr;
    // On this client the breaker is the player that is not Mine; the local player is skipped.
    for (eng::Transform* t : eng::find("PlayerManager")->transform().children())
      if (auto* p = t->gameObject().getComponent<Player_Controller>(); p && !p->Mine) copy = p;
    ASSERT_NE(copy, nullptr);
    EXPECT_GT(copy->transform().position().z, at.z + 0.5f) << "the stream carries the breaker past it";
  });
}

TEST_F(Passive, RandomSpeedIsDrawnAnewAtEachCooldownEndAndDropsTheWeaponFactor) {
  pc = spawn(makeCharacter({.speed = 1.0f, .weapon = 1, .grade = 5, .skill1 = 36}));
  ASSERT_NE(pc, nullptr);
  Skill_Cooltime* sc = icon();
  ASSERT_NE(sc, nullptr);
  const float normal = pc->move_speed, bonus = pc->skilladd_move_speed;
  // The normal speed contains the weapon factor 1.1. This is checked first, so that the ranges
  // below really show the factor being dropped.
  ASSERT_NEAR(normal, 0.075f * 1.1f + bonus, 1e-6f);
  ASSERT_GT(bonus, 0);
  const double started = world.fixedTime();  // the icon started within the spawn's steps
  runSeconds(0.9f);
  EXPECT_EQ(pc->move_speed, normal) << "the normal speed holds until the first tick";

  std::vector<float> speeds;
  std::vector<double> at;
  float last = pc->move_speed;
  // 200 s at 50 steps a second, enough for the 15 draws asked for below.
  for (int i = 0; i < 200 * 50; ++i) {
    step();
    // A draw is recognised by a changed move_speed, and the step in which it shows gives its time.
    if (pc->move_speed != last) {
      last = pc->move_speed;
      speeds.push_back(last);
      at.push_back(world.fixedTime());
      EXPECT_TRUE(sc->Cool) << "a draw starts the icon's cool-down";
    }
  }
  ASSERT_GE(speeds.size(), 15u);
  EXPECT_NEAR(at[0] - started, 1.0, 0.05) << "the first tick, 1 s after the icon started";
  for (size_t k = 0; k < speeds.size(); ++k) {
    // The drawn part lies between 0.025 and 0.125, and only the skill bonus is added. With the
    // weapon factor the top would be 0.1375 plus the bonus.
    EXPECT_GE(speeds[k], 0.025f + bonus - 1e-6f);
    EXPECT_LE(speeds[k], 0.125f + bonus + 1e-6f);
    if (k) {
      // At the first whole-second tick after the cool-down ended.
      const double gap = at[k] - at[k - 1];
      // The end of the cool-down is noticed only at a tick, and ticks come once a second. A
      // cool-down that ends just after a tick waits almost a full second more, so the gap may
      // exceed the length by up to 1 s.
      EXPECT_GE(gap, sc->cooltimemax - 1e-3);
      EXPECT_LE(gap, sc->cooltimemax + 1 + 1e-3);
    }
  }
  // 0.075 is the middle of the drawn range, so among this many draws at least one is expected
  // below it.
  EXPECT_LT(*std::min_element(speeds.begin(), speeds.end()), 0.075f + bonus)
      << "slower than a character of speed 1.0 now and then";
}

TEST_F(Passive, HpRecoveryReturnsAPointThirtySecondsAfterTheLossWasNoticed) {
  ASSERT_NE(withSkill(20, 3), nullptr);
  auto* regen = passive()[0]->getComponent<Skill_Hpregen>();
  Skill_Cooltime* sc = icon();
  HPManager& hm = *gm->HM;
  // Several one-second ticks pass with full hit points, so a count started by mistake would show.
  runSeconds(3);
  EXPECT_FALSE(regen->detect) << "full hit points start nothing";
  EXPECT_FALSE(sc->Cool);

  pc->Hit(1);
  ASSERT_EQ(hm.hitpoint, 2);
  int steps = 0;
  while (!regen->detect && steps++ < 60) step();
  // The loss is noticed at a tick and not in Hit itself. The loop above allows 60 steps, 1.2 s,
  // which covers a whole tick interval.
  ASSERT_TRUE(regen->detect);
  EXPECT_EQ(regen->re, 1) << "the tick that notices counts";
  EXPECT_TRUE(sc->Cool);
  const auto own = passive()[0]->getComponent<eng::AudioSource>();
  const unsigned heals = own->playCount();
  runSeconds(29.9f);
  EXPECT_EQ(hm.hitpoint, 2);
  // The heal may take up to ten more steps, 0.2 s, and the loop stops at the step that brings it,
  // so the state after it is read at once.
  for (int i = 0; i < 10 && hm.hitpoint == 2; ++i) step();
  EXPECT_EQ(hm.hitpoint, 3);
  EXPECT_FALSE(regen->detect);
  EXPECT_EQ(regen->re, 0);
  EXPECT_TRUE(queuedOnAlert2(lang("hpregen"), 2));
  EXPECT_EQ(own->playCount(), heals + 1);
  runSeconds(5);
  EXPECT_EQ(hm.hitpoint, 3);
  EXPECT_FALSE(regen->detect) << "full again: no new count";
}

TEST_F(Passive, HpRecoveryNeverGoesAboveTheMaximumAndWaitsForALongerCooldown) {
  ASSERT_NE(withSkill(20, 3), nullptr);
  auto* regen = passive()[0]->getComponent<Skill_Hpregen>();
  Skill_Cooltime* sc = icon();
  HPManager& hm = *gm->HM;
  // Set before the hit, so that the cool-down of 40 s outlasts the count of 30.
  sc->cooltimemax = 40;
  pc->Hit(1);
  int steps = 0;
  while (!regen->detect && steps++ < 60) step();
  ASSERT_TRUE(regen->detect);
  // Full hit points do not cancel a count that is running; it goes on to its end.
  hm.healHP(1);  // refilled by something else
  ASSERT_EQ(hm.hitpoint, 3);
  runSeconds(39.8f);
  EXPECT_EQ(hm.hitpoint, 3) << "the count is done, the icon still cools";
  // The count stops at 30 and waits there for the icon.
  EXPECT_EQ(regen->re, 30);
  const auto own = passive()[0]->getComponent<eng::AudioSource>();
  const unsigned heals = own->playCount();
  // 39.8 + 1.2 = 41 s, the 40 s cool-down and up to one more second until the tick that sees its
  // end.
  runSeconds(1.2f);
  EXPECT_FALSE(regen->detect) << "the count has ended";
  EXPECT_EQ(hm.hitpoint, 3) << "refilled meanwhile: the heal stops at the maximum";
  EXPECT_EQ(hm.MaxHP, 3);
  EXPECT_EQ(own->playCount(), heals + 1) << "the count still ends as always";
  EXPECT_TRUE(gamefixture::contains(gamefixture::alerts(ViewManager::VM->AlertText2), lang("hpregen")));
  int full = 0;
  // Each of the five places adds 1 only if it has a heart and that heart is shown; the test before
  // the && keeps an empty place from being used.
  for (int i = 0; i < 5; ++i) full += hm.HP[i] && hm.HP[i]->activeSelf();
  EXPECT_EQ(full, 3) << "three full hearts, not four";
  runSeconds(40);
  EXPECT_EQ(hm.hitpoint, 3);
  EXPECT_FALSE(regen->detect) << "full: no new count";
}

TEST_F(Passive, OfTwoOverlappingInvincibilityTimersTheFirstToEndLeavesTheOtherInCharge) {
  pc = spawn(makeCharacter({.hp = 3, .skill1 = 41}));
  ASSERT_NE(pc, nullptr);
  eng::GameObject* button = active().at(0);
  ASSERT_TRUE(tap(*button));
  runSeconds(2);
  // The button would still be cooling after 2 s. Ending that by hand lets a second timer start
  // while the first runs, so their ends lie about 2 s apart.
  button->getComponent<Skill_Cooltime>()->EndCooltime();
  ASSERT_TRUE(tap(*button));
  auto timers = passive();
  ASSERT_EQ(timers.size(), 2u);
  eng::Ref<eng::GameObject> first = timers[0], second = timers[1];

  // Brings the first timer to 7.8 of its 8 s, so the loop below can watch its end step by step.
  runSeconds(5.8f);
  int offSteps = 0;
  for (int i = 0; i < 100 && first; ++i) {
    step();
    // Counts the steps that end without protection. The first timer clears the shared flag when it
    // goes, and the second has to set it again.
    if (!pc->invincibility) ++offSteps;
  }
  ASSERT_FALSE(first);
  ASSERT_TRUE(second);
  // Leaves the second timer one step to set the flag again before it is read.
  step();
  EXPECT_TRUE(pc->invincibility);
  runSeconds(1);
  // About 9 s after the first press and 7 s after the second, so only the second timer can stop
  // this hit.
  pc->Hit(1);
  EXPECT_EQ(gm->HM->hitpoint, 3) << "the second timer still protects";
  for (int i = 0; i < 100 && second; ++i) step();
  EXPECT_FALSE(second);
  EXPECT_LE(offSteps, 1) << "the first timer's end clears the flag for one step at most";
  step();
  EXPECT_FALSE(pc->invincibility);
}

}  // namespace
}  // namespace skilltest
