// Teleport: whom it takes, where it refuses, and the shrink, jump and grow.
#include <algorithm>
#include <optional>

#include "match/maze/MazeManager.h"
#include "match/skills/Skill_Warp.h"
#include "tests/skills/skills_fixture.h"

namespace skilltest {
namespace {

// Range is open at both ends: a target is taken only when its distance lies strictly between 5 and
// 25 and its z is below 119. Among several that qualify, the order of the holder's children
// decides, not the distance.
TEST(WarpTarget, TheFirstChildInRangeIsTakenNeverOneTooNearTooFarOrTooDeep) {
  eng::World w;
  eng::World::Scope scope(w);
  struct Case {
    const char* what;
    eng::Vec3 caster;
    std::vector<eng::Vec3> others;
    int taken;  // index into others, -1 for none
  };
  // Distances are measured in three dimensions. (2,0,10) to (5,4,10) is 3 and 4, so exactly 5 and
  // refused, while (2,0,10) to (2,4.5,13) is about 5.41 and accepted although only 3 apart on the
  // floor. In the last row the distances are 2, 30, 20 and 6, so index 2 wins before the nearer
  // index 3 is considered.
  const Case cases[] = {
      {"exactly 5 away", {2, 0, 10}, {{7, 0, 10}}, -1},
      {"just over 5", {2, 0, 10}, {{7.01f, 0, 10}}, 0},
      {"exactly 25 away", {2, 0, 10}, {{27, 0, 10}}, -1},
      {"just under 25", {2, 0, 10}, {{26.99f, 0, 10}}, 0},
      {"5 away in three dimensions", {2, 0, 10}, {{5, 4, 10}}, -1},
      {"height counts", {2, 0, 10}, {{2, 4.5f, 13}}, 0},
      {"standing on the caster", {2, 0, 10}, {{2, 0, 10}, {2, 0, 20}}, 1},
      {"z 119 is too deep", {2, 0, 110}, {{2, 0, 119}}, -1},
      {"z just below 119", {2, 0, 110}, {{2, 0, 118.99f}}, 0},
      {"too deep from anywhere", {2, 0, 130}, {{2, 0, 140}}, -1},
      {"the first, not the nearest", {2, 0, 10}, {{2, 0, 30}, {2, 0, 16}}, 0},
      {"the first that qualifies", {2, 0, 10}, {{2, 0, 12}, {2, 0, 40}, {2, 0, 30}, {2, 0, 16}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::GameObject* holder = w.createObject("PlayerManager");
    // The caster is itself a child of the searched holder and comes first in it. Its distance of 0
    // falls under the lower limit, so it can't be its own target.
    eng::GameObject* caster = w.createObject("Caster", &holder->transform());
    caster->transform().setPosition(c.caster);
    std::vector<eng::GameObject*> others;
    for (eng::Vec3 p : c.others) {
      others.push_back(w.createObject("Other", &holder->transform()));
      others.back()->transform().setPosition(p);
    }
    eng::GameObject* taken = Skill_Warp::FindTarget(*holder, c.caster);
    EXPECT_EQ(taken, c.taken < 0 ? nullptr : others[static_cast<size_t>(c.taken)]);
    w.destroy(holder);
    w.frame(kStep);
  }
}

// Call withWarp() before at(), scale() or any use of the two pointers, which are null until then.
// The cool-down component is fetched from the same button object as the skill.
class Warp : public OfflineGame {
 protected:
  void SetUp() override {
    OfflineGame::SetUp();
    // A fatal assertion in the base set-up returns only from that function, so its failure has to
    // be tested here before gm is used.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(gm->MM);
    // The z of 100 is the limit the last-stage test works against: a caster at 100.01 is refused,
    // one at exactly 100 is not.
    gm->MM->GatePoint[6] = {40, 0, 100};
    testfloor::make(world, 0.1f);  // the players stand at the free start's height, where put
  }
  // Spawns a character with the warp (and maybe another skill) at a place.
  Skill_Warp* withWarp(eng::Vec3 at, int other = 0) {
    // Skill 19 goes into the second slot, so its button is the last active one, whether or not the
    // first slot is filled. The lookup through back() below depends on that.
    pc = spawn(makeCharacter({.skill1 = other, .skill2 = 19}));
    if (!pc || active().empty()) return nullptr;
    pc->transform().setPosition(at);
    eng::GameObject* b = active().back();
    sc = b->getComponent<Skill_Cooltime>();
    return b->getComponent<Skill_Warp>();
  }
  // Another player object under the player holder (the warp reads only places).
  eng::GameObject* other(eng::Vec3 at) {
    eng::GameObject* o = world.createObject("Other", &world.find("PlayerManager")->transform());
    o->transform().setPosition(at);
    return o;
  }
  eng::Vec3 at() const { return pc->transform().position(); }
  eng::Vec3 scale() const { return pc->transform().localScale(); }

  Player_Controller* pc = nullptr;
  Skill_Cooltime* sc = nullptr;
};

// The other player stands 9.99 away and above the minimum distance, so the refusal can only come
// from the caster's own depth.
TEST_F(Warp, InTheLastStageItRefusesWithoutUsingTheCooldown) {
  Skill_Warp* warp = withWarp({2, 0.1f, 100.01f});
  ASSERT_NE(warp, nullptr);
  other({2, 0.1f, 110});
  const unsigned sounds = skillSounds();
  warp->Warp();
  EXPECT_TRUE(queuedOnAlert2(lang("warp3stage"), 2));
  EXPECT_FALSE(sc->Cool);
  EXPECT_EQ(skillSounds(), sounds);
  // A second passes before the position is compared, so a jump that came late would be noticed
  // too.
  runSeconds(1);
  EXPECT_TRUE(eng::nearlyEqual(at(), {2, 0.1f, 100.01f}));

  // Exactly at the last gate's depth it still warps.
  pc->transform().setPosition({2, 0.1f, 100});
  warp->Warp();
  EXPECT_TRUE(sc->Cool);
  runSeconds(1);
  EXPECT_TRUE(eng::nearlyEqual(at(), {2, 0.1f, 110}));
}

// The only other player is 30 away, past the limit of 25.
TEST_F(Warp, WithNobodyInRangeItRefusesWithoutUsingTheCooldown) {
  Skill_Warp* warp = withWarp({2, 0.1f, 10});
  ASSERT_NE(warp, nullptr);
  other({2, 0.1f, 40});
  ASSERT_TRUE(tap(warp->gameObject()));
  EXPECT_TRUE(queuedOnAlert2(lang("notwarp"), 2));
  EXPECT_FALSE(sc->Cool);
  EXPECT_EQ(warp->v.get(), nullptr);
  EXPECT_EQ(scale(), warp->vv);
}

// Follows one warp step by step: width and depth shrink by 3 * kStep a step until below 0.1, one
// step moves the caster, then both grow past 1.4 and the saved scale is put back.
TEST_F(Warp, ItShrinksJumpsToWhereTheTargetIsThenAndGrowsBackToTheSavedScale) {
  Skill_Warp* warp = withWarp({2, 0.1f, 10});
  ASSERT_NE(warp, nullptr);
  const eng::Vec3 saved = scale();
  ASSERT_EQ(warp->vv, saved);
  eng::Ref<eng::GameObject> target = other({2, 0.1f, 20});
  // Not the scale it has at the press: the one saved when the button started.
  pc->transform().setLocalScale({2, 2, 2});
  ASSERT_TRUE(tap(warp->gameObject()));
  EXPECT_TRUE(sc->Cool);
  EXPECT_EQ(warp->v.get(), target.get());
  EXPECT_NEAR(scale().x, saved.x - 3 * kStep, 1e-5f) << "the first step comes with the press";
  // The height had just been set to 2, so finding the saved value shows that the press restores
  // the whole scale before it starts to shrink.
  EXPECT_EQ(scale().y, saved.y);

  float smallest = 10, largest = 0, widthAtJump = -1;
  bool jumped = false;
  // The bound of 80 steps ends the loop should the warp never finish; the check after it then
  // fails.
  for (int i = 1; i < 80 && warp->wa; ++i) {
    // Moved in the middle of the shrink, so landing at (5, 0.1, 24) and not at (2, 0.1, 20) proves
    // that the position is read at the jump.
    if (i == 5) target->transform().setPosition({5, 0.1f, 24});
    // Taken before the step, so that size.x is the width that led to the jump.
    const eng::Vec3 place = at(), size = scale();
    step();
    if (!jumped && !eng::nearlyEqual(at(), place)) {
      jumped = true;
      widthAtJump = size.x;
      EXPECT_EQ(scale(), size) << "the jump's step changes no scale";
      EXPECT_GE(smallest, 0.1f - 3 * kStep) << "and comes right after the first width below 0.1";
    }
    // The finishing step is left out of the readings, because it puts back the saved scale instead
    // of adding width.
    if (warp->wa) {
      smallest = std::min(smallest, scale().x);
      largest = std::max(largest, scale().x);
      EXPECT_EQ(scale().y, saved.y) << "the height scale is never touched";
      EXPECT_EQ(scale().x, scale().z);
    }
  }
  EXPECT_FALSE(warp->wa);
  ASSERT_TRUE(jumped);
  EXPECT_LT(widthAtJump, 0.1f);
  EXPECT_TRUE(eng::nearlyEqual(at(), {5, 0.1f, 24})) << "where the target was at the jump";
  EXPECT_GT(largest, 1.4f);
  // Growth ends on the first width above 1.4, so it can pass that by one step at most; the extra
  // 1e-4 allows for rounding summed over many steps.
  EXPECT_LT(largest, 1.4f + 3 * kStep + 1e-4f);
  EXPECT_EQ(scale(), saved) << "snapped back to the saved scale";

  // Every press searches afresh: the target now stands on the caster.
  sc->EndCooltime();
  warp->Warp();
  EXPECT_TRUE(queuedOnAlert2(lang("notwarp"), 2));
  EXPECT_FALSE(sc->exestart) << "no cool-down";
}

// Skill 42 makes the saved width 0.05, which is already below 0.1, so there is nothing to shrink
// and the jump happens inside the call itself. Growth still runs past 1.4 before the scale drops
// back to 0.05.
TEST_F(Warp, APaperManJumpsAtOnceAndSnapsBackToItsThinScale) {
  Skill_Warp* warp = withWarp({2, 0.1f, 10}, 42);
  ASSERT_NE(warp, nullptr);
  const eng::Vec3 thin = scale();
  ASSERT_EQ(thin.x, 0.05f);
  other({2, 0.1f, 30});
  warp->Warp();
  EXPECT_TRUE(eng::nearlyEqual(at(), {2, 0.1f, 30})) << "below 0.1 the first step jumps";
  EXPECT_EQ(scale(), thin);
  float largest = 0;
  for (int i = 0; i < 60 && warp->wa; ++i) {
    step();
    if (warp->wa) largest = std::max(largest, scale().x);
  }
  EXPECT_GT(largest, 1.4f);
  EXPECT_EQ(scale(), thin);
}

TEST_F(Warp, ATargetThatLeavesWhileTheCasterShrinksLeavesItInPlace) {
  Skill_Warp* warp = withWarp({2, 0.1f, 10});
  ASSERT_NE(warp, nullptr);
  eng::GameObject* target = other({2, 0.1f, 20});
  warp->Warp();
  step(3);
  // The press has already found this target, so its absence can only be noticed later, when the
  // jump is due.
  eng::destroy(target);
  for (int i = 0; i < 60 && !warp->w; ++i) step();
  ASSERT_TRUE(warp->w);
  EXPECT_TRUE(queuedOnAlert2(lang("notwarp"), 2));
  runSeconds(1);
  EXPECT_FALSE(warp->wa);
  EXPECT_TRUE(eng::nearlyEqual(at(), {2, 0.1f, 10})) << "no jump";
  EXPECT_EQ(scale(), warp->vv);
}

TEST(WarpInARoom, TheOtherClientsSeeTheCasterWhereItJumped) {
  Room room(2);
  Player_Controller* mine = room.spawn(0, makeCharacter({.skill1 = 19}));
  Player_Controller* theirs = room.spawn(1, makeCharacter({}));
  ASSERT_TRUE(mine && theirs);
  room.h.each([](int) { testfloor::make(eng::World::current(), 0.1f); });  // both stand at 0.1
  // The second player is moved in its own client, and the second of running that follows lets the
  // new place reach the first client, where the target is searched.
  room.h.in(1, [&] { theirs->transform().setPosition({2.5f, 0.1f, 9}); });
  room.h.run(1);
  // Entering client 0 makes GameManager::GM and the skill grid resolve to that client's objects.
  room.h.in(0, [&] {
    auto* warp = rowChildren(GameManager::GM->SkillGrid.get()).at(0)->getComponent<Skill_Warp>();
    ASSERT_NE(warp, nullptr);
    warp->Warp();
    EXPECT_TRUE(warp->wa);
  });
  room.h.run(2);
  room.h.in(0, [&] { EXPECT_TRUE(eng::nearlyEqual(mine->transform().position(), {2.5f, 0.1f, 9})); });
  Player_Controller* copy = room.copy(1, 0);
  ASSERT_NE(copy, nullptr);
  room.h.in(1, [&] {
    // The caster's own client must match the target's place, but the copy only follows it over the
    // network and is allowed to be 0.05 off.
    EXPECT_LT(eng::distance(copy->transform().position(), {2.5f, 0.1f, 9}), 0.05f);
    EXPECT_NEAR(copy->transform().localScale().x, mine->transform().localScale().x, 1e-4f);
  });
}

}  // namespace
}  // namespace skilltest
