// Thrown traps, poisonous mushrooms and bombs: where they land, who they
// catch, what the status marks do for their 5 s, the explosion's half second,
// and which hits reach the thrower.
#include "match/player/HPManager.h"
#include "match/skills/MovementSkills.h"
#include "match/skills/SkillManager.h"
#include "match/world/ItemPickup.h"
#include "match/world/Object_Bomb.h"
#include "match/world/Object_Explosion.h"
#include "match/world/Object_Knot.h"
#include "match/world/Object_Mushroom.h"
#include "match/world/Object_Poison.h"
#include "match/world/Object_Trap.h"
#include "tests/world/world_fixture.h"

namespace {

using worldtest::alerts;
using worldtest::allOf;
using worldtest::contains;
using worldtest::lang;
using worldtest::OfflineWorld;
using worldtest::Room;

// Added to a player's position to get the throw point, so with the feet at y 0 a throw starts at y
// 1.
constexpr eng::Vec3 kUp{0, 1, 0};

// Ground as the maze's floor slab has it (top 0.45 under the cells), wide
// enough for every test, and seen by the physics of the current world.
void floor() {
  // The slab is 0.1 thick and centred at y -0.5, so its top is at -0.5 + 0.05 = -0.45, the height
  // the landing checks compare with. The object goes into the world that is current at the call,
  // so a room needs one floor per client.
  auto* f = eng::createObject("TestFloor");
  f->transform().setPosition({0, -0.5f, 50});
  f->addComponent<eng::BoxCollider>()->size = {200, 0.1f, 200};
}

// Returns the first T under the player that has not been asked to go. A mark that has ended can
// still be listed among the children, and skipping it keeps the "mark is gone" checks exact. A
// null player gives null.
template <class T>
T* childOf(const Player_Controller* pc) {
  if (!pc) return nullptr;
  for (T* c : pc->gameObject().getComponentsInChildren<T>(true))
    if (!c->gameObject().destroyRequested()) return c;
  return nullptr;
}

// One offline player on the test floor. The base SetUp has to come first, because it creates the
// world the floor goes into and the player that moveTo moves.
class Throws : public OfflineWorld {
 protected:
  void SetUp() override {
    OfflineWorld::SetUp();
    floor();
    moveTo({5, 0, 5});
    step();
  }
  // The local player throws as its skills do: to every client, on its own view.
  void throwHere(const char* call) { me->pv->rpc(call, net::Target::All, me->transform().position() + kUp); }
  int hp() const { return gm->HM->getHP(); }
};

TEST_F(Throws, AThrowerStandingOnHisTrapIsRootedForFiveSecondsAndToldNothing) {
  throwHere("TrapThrow");
  ASSERT_EQ(allOf<Object_Trap>().size(), 1u);
  // Held as a Ref because the catch destroys the trap: the Ref then turns false, where a plain
  // pointer would dangle.
  eng::Ref<Object_Trap> trap = allOf<Object_Trap>()[0];
  EXPECT_EQ(trap->pv, me->pv) << "the copy knows its thrower";
  step(5);
  EXPECT_EQ(childOf<Object_Knot>(me), nullptr) << "not at the throw, which starts inside him";
  runSeconds(1.5f);
  ASSERT_FALSE(trap) << "it fell onto the thrower and caught him";
  Object_Knot* knot = childOf<Object_Knot>(me);
  ASSERT_NE(knot, nullptr);
  EXPECT_EQ(knot->transform().localPosition(), (eng::Vec3{0, 0.3f, 0}));
  EXPECT_EQ(knot->pv, me->pv);
  EXPECT_TRUE(knot->t) << "the report went (to himself)";
  EXPECT_FALSE(contains(alerts(ViewManager::VM->AlertText2), lang("damage")))
      << "his own catch shows nothing";

  // Rooted: the stick turns him but moves him nowhere.
  EXPECT_FLOAT_EQ(me->move_speed + me->add_move_speed, 0);
  // The root works through add_move_speed, which cancels move_speed so that their sum is 0. When
  // the knot goes, add_move_speed has to be back at 0.
  const eng::Vec3 at = me->transform().position();
  me->Control(0, 1);
  EXPECT_LT(eng::distance(me->transform().position(), at), 1e-5f);
  EXPECT_GT(me->transform().forward().z, 0.99f) << "he faces the stick's way";

  // The knot began at some moment within the 1.5 s above, so five more seconds are sure to pass
  // its end.
  runSeconds(5);
  EXPECT_EQ(childOf<Object_Knot>(me), nullptr) << "the knot goes after 5 s";
  EXPECT_EQ(me->add_move_speed, 0);
  me->Control(1, 0);
  EXPECT_GT(me->transform().position().x, at.x + 0.5f * me->move_speed);
}

TEST_F(Throws, ATrapLyingAwayFromItsThrowerWaitsUnderTheMazeHolderForTheNextPlayer) {
  throwHere("TrapThrow");
  moveTo({9, 0, 5});  // he walks on before it lands
  // Longer than the 30 s after which an untouched mushroom goes, so a trap sharing that limit
  // would fail here.
  runSeconds(40);
  ASSERT_EQ(allOf<Object_Trap>().size(), 1u) << "a trap has no time limit";
  Object_Trap* trap = allOf<Object_Trap>()[0];
  EXPECT_EQ(trap->transform().parent(), &gm->MM->mh->transform());
  EXPECT_NEAR(trap->transform().position().y, -0.45f, 0.02f) << "on the floor";
  EXPECT_EQ(childOf<Object_Knot>(me), nullptr);

  // The next player is the thrower himself, who has left the trap and now comes back, a tenth of a
  // unit off its centre.
  moveTo({5, 0, 5.1f});
  step(2);
  EXPECT_NE(childOf<Object_Knot>(me), nullptr);
  EXPECT_TRUE(allOf<Object_Trap>().empty());
}

// The two throws that catch, and the mark each leaves on the one it catches.
struct Catch {
  // The name of the call that throwHere sends.
  const char* call;
  // A plain function pointer, which the lambdas in the table convert to because they capture
  // nothing.
  bool (*marked)(const Player_Controller*);
};
const Catch kCatches[] = {
    {"TrapThrow", [](const Player_Controller* pc) { return childOf<Object_Knot>(pc) != nullptr; }},
    {"MushroomThrow", [](const Player_Controller* pc) { return childOf<Object_Poison>(pc) != nullptr; }},
};

// Looks for the type that traps and mushrooms share, so one loop can serve both throws. It returns
// the first copy found, so a test must have only one lying about at a time.
eng::GameObject* thrownCopy() {
  std::vector<Object_Thrown*> copies = allOf<Object_Thrown>();
  return copies.empty() ? nullptr : &copies[0]->gameObject();
}

TEST_F(Throws, AThrownCopyCatchesWhoItFallsIntoBeforeItHasLanded) {
  for (const Catch& c : kCatches) {
    SCOPED_TRACE(c.call);
    const float feet = me->transform().position().y;
    throwHere(c.call);
    eng::Ref<eng::GameObject> copy = thrownCopy();
    ASSERT_TRUE(copy);
    float lastY = copy->transform().position().y;
    // The height is read before each step, so lastY ends as the height just before the step that
    // removed the copy. The loop stops after 149 steps if nothing catches it.
    for (int i = 0; i < 150 && copy; ++i) {
      lastY = copy->transform().position().y;
      step();
    }
    ASSERT_FALSE(copy) << "it fell into the thrower standing under it";
    EXPECT_TRUE(c.marked(me));
    // The copy falls from y 1 and would come to rest at -0.45. A last height above 0.4 therefore
    // means the catch came in mid-fall.
    EXPECT_GT(lastY, feet + 0.4f) << "caught in the fall through his body, not once it lay at his feet";
    // Outlasts the mark, so the next throw meets a player who is neither rooted nor poisoned.
    runSeconds(6);  // the mark's 5 s
  }
}

TEST_F(Throws, AGiantThrowerIsNotCaughtByTheThrowHeStandsInButWhenHeComesBack) {
  // Three times as tall, as the giant skill makes him: the throw point, one
  // unit above his feet, is inside him.
  me->transform().setLocalScale({3, 3, 3});
  step();
  for (const Catch& c : kCatches) {
    SCOPED_TRACE(c.call);
    moveTo({5, 0, 5});
    step();
    throwHere(c.call);
    eng::Ref<eng::GameObject> copy = thrownCopy();
    ASSERT_TRUE(copy);
    // Time enough to fall from y 1 to the floor. He stands in the copy all along, and that alone
    // must not count as a catch.
    runSeconds(2);
    ASSERT_TRUE(copy) << "it fell through him and lies at his feet";
    EXPECT_FALSE(c.marked(me));
    // Four units away he is out of the copy, and the steps let that register. Only then is his
    // return a new entry, which does catch him.
    moveTo({9, 0, 5});
    step(2);
    moveTo({5, 0, 5});
    step(2);
    EXPECT_FALSE(copy) << "he came back into it";
    EXPECT_TRUE(c.marked(me));
    runSeconds(6);
  }
}

TEST_F(Throws, AMushroomNobodyTouchesGoesThirtySecondsAfterItStarted) {
  throwHere("MushroomThrow");
  moveTo({9, 0, 5});
  // The two waits bracket the limit: the mushroom is still there at 29.8 s and gone at 29.8 + 0.4
  // = 30.2 s.
  runSeconds(29.8f);
  ASSERT_EQ(allOf<Object_Mushroom>().size(), 1u);
  runSeconds(0.4f);
  EXPECT_TRUE(allOf<Object_Mushroom>().empty());
}

TEST_F(Throws, APoisonedPlayerMovesAlongTheOtherAxisForFiveSeconds) {
  throwHere("MushroomThrow");
  runSeconds(1.5f);
  Object_Poison* poison = childOf<Object_Poison>(me);
  ASSERT_NE(poison, nullptr);
  EXPECT_TRUE(me->poison);
  EXPECT_EQ(poison->pv, me->pv);

  eng::Vec3 at = me->transform().position();
  // While he is poisoned, the stick (1, 0) moves him by (0, move_speed) in x and z. The same stick
  // after the poison ends gives (move_speed, 0).
  me->Control(1, 0);  // right
  eng::Vec3 moved = me->transform().position() - at;
  EXPECT_NEAR(moved.x, 0, 1e-5f);
  EXPECT_NEAR(moved.z, me->move_speed, 1e-4f) << "right on the stick goes forward in the maze";

  runSeconds(5);
  EXPECT_FALSE(me->poison);
  EXPECT_EQ(childOf<Object_Poison>(me), nullptr);
  at = me->transform().position();
  me->Control(1, 0);
  moved = me->transform().position() - at;
  EXPECT_NEAR(moved.x, me->move_speed, 1e-4f);
}

TEST_F(Throws, AMushroomLoverEatsItAsASpeedUp) {
  me->mushroomman = true;
  // Counted before the throw, because the new icon takes the slot after those present: with 2
  // icons it is placed at poisionpassive(3).
  const int icons = LiveChildCount(gm->SkillGridPassive.get());
  throwHere("MushroomThrow");
  runSeconds(1.5f);
  EXPECT_TRUE(allOf<Object_Mushroom>().empty()) << "eaten";
  EXPECT_EQ(childOf<Object_Poison>(me), nullptr);
  EXPECT_FALSE(me->poison);
  std::vector<SkillSpeedUp*> ups = allOf<SkillSpeedUp>();
  ASSERT_EQ(ups.size(), 1u);
  eng::Transform& icon = ups[0]->transform();
  EXPECT_EQ(icon.parent(), &gm->SkillGridPassive->transform());
  EXPECT_EQ(icon.localPosition(), SkillManager::poisionpassive(icons + 1));
  EXPECT_EQ(icon.localScale(), (eng::Vec3{0.6f, 0.6f, 0.6f}));
  EXPECT_EQ(ups[0]->PC, me);
  EXPECT_FLOAT_EQ(me->add_move_speed, SkillSpeedUp::kSpeed);
}

TEST_F(Throws, AnExplosionHitsWhoStandsInItOnceAndNobodyAfterHalfASecond) {
  const int full = hp();
  eng::Ref<eng::GameObject> blast = eng::instantiate("Map/Explosion", {5, -0.45f, 5}, eng::Quat{});
  // Covers the half second in which the blast can hit and a good part of the time after it, so a
  // repeated hit would show as a second lost point.
  runSeconds(0.9f);
  EXPECT_EQ(hp(), full - 1) << "once, though he stood in it all along";
  runSeconds(0.2f);
  EXPECT_FALSE(blast) << "gone at 1 s";

  moveTo({20, 0, 5});
  step();
  blast = eng::instantiate("Map/Explosion", {5, -0.45f, 5}, eng::Quat{});
  // He enters after 0.6 s and the check comes at 0.9 s, between the collider's end and the
  // object's end at 1 s. The blast must still exist there, or the unchanged hit points would prove
  // nothing about the collider.
  runSeconds(0.6f);
  moveTo({5, 0, 5});
  runSeconds(0.3f);
  EXPECT_TRUE(blast);
  EXPECT_EQ(hp(), full - 1) << "its collider is off after 0.5 s";
}

TEST_F(Throws, TheThrowersBombAppearsAfterThePingAndExplodesTwoAndAHalfSecondsLater) {
  const int full = hp();
  throwHere("BombThrow");
  EXPECT_TRUE(allOf<Object_Bomb>().empty());
  // The waits add up to 0.26 s with no bomb, 0.34 s with one, 2.74 s with it still whole and 2.94
  // s with it gone. That brackets the appearance at 0.3 s and the explosion at 0.3 + 2.5 = 2.8 s.
  runSeconds(0.26f);
  EXPECT_TRUE(allOf<Object_Bomb>().empty());
  runSeconds(0.08f);
  ASSERT_EQ(allOf<Object_Bomb>().size(), 1u) << "0.3 s after the throw on the thrower's client";
  EXPECT_EQ(allOf<Object_Bomb>()[0]->pv, me->pv);
  runSeconds(2.4f);
  EXPECT_EQ(allOf<Object_Bomb>().size(), 1u);
  EXPECT_EQ(hp(), full);
  runSeconds(0.2f);
  EXPECT_TRUE(allOf<Object_Bomb>().empty());
  ASSERT_EQ(allOf<Object_Explosion>().size(), 1u);
  EXPECT_EQ(allOf<Object_Explosion>()[0]->pv, me->pv);
  // The blast needs a step or two to meet the player before the hit points change.
  step(2);
  EXPECT_EQ(hp(), full - 1) << "his own bomb hurts him";
  EXPECT_FALSE(contains(alerts(ViewManager::VM->AlertText2), lang("damage"))) << "and tells him nothing";
}

// The maze's own floor and items: a trap lands on the floor slab of a built
// maze and lies there until the next maze is built; a scattered item is taken
// by walking into it.
TEST_F(OfflineWorld, InABuiltMazeATrapLiesOnTheFloorUntilTheNextMazeAndItemsAreTaken) {
  // Builds a maze at once from a freshly made code, since these tests otherwise run without one.
  ASSERT_TRUE(gm->MM->Recive(gm->MM->MakeMapCode()));
  step(2);
  std::vector<ItemPickup*> items = allOf<ItemPickup>();
  ASSERT_FALSE(items.empty()) << "the stages scatter items";
  eng::Ref<ItemPickup> item = items[0];
  const eng::Vec3 cell = item->transform().position();
  // Stops 0.7 short of the item, so that the later change of getItem is due to walking into it and
  // not to being near.
  moveTo({cell.x, 0, cell.z - 0.7f});
  step(2);
  EXPECT_FALSE(item->getItem) << "not yet touched";
  moveTo({cell.x, 0, cell.z});
  step(2);
  EXPECT_TRUE(item->getItem);

  me->pv->rpc("TrapThrow", net::Target::All, me->transform().position() + kUp);
  // Walks on before the trap lands, or it would catch him and be gone before the floor check.
  moveTo({cell.x, 0, cell.z + 3});
  runSeconds(2);
  ASSERT_EQ(allOf<Object_Trap>().size(), 1u);
  eng::Ref<Object_Trap> trap = allOf<Object_Trap>()[0];
  EXPECT_NEAR(trap->transform().position().y, -0.45f, 0.02f) << "on the floor slab";
  ASSERT_TRUE(gm->MM->Recive(gm->MM->MakeMapCode()));
  step(2);
  EXPECT_FALSE(trap) << "the next maze removes it";
}

// ---------------- two clients ----------------

class ThrowRoom : public ::testing::Test {
 protected:
  // Each client has its own world and so needs its own floor. The players stand three units apart,
  // so a throw onto one does not reach the other, and the second of running lets both positions
  // arrive at the other client.
  ThrowRoom() {
    room.h.each([](int) { floor(); });
    place(0, {5, 0, 5});
    place(1, {8, 0, 5});
    room.h.run(1.0);
  }
  // Moves the player on his own client only; his copy elsewhere follows over the network.
  void place(int i, eng::Vec3 p) {
    room.h.in(i, [&] { room.local(i)->transform().setPosition(p); });
  }
  // Client i throws onto client j's player.
  void throwOnto(int i, int j, const char* call) {
    // The target's position is read on his own client, but the call goes out on client i's view,
    // which makes i the thrower.
    const eng::Vec3 at = room.h.in(j, [&] { return room.local(j)->transform().position(); });
    room.h.in(i, [&] { room.local(i)->pv->rpc(call, net::Target::All, at + kUp); });
  }
  std::vector<std::string> hitAlerts(int i) {
    return room.h.in(i, [&] { return alerts(ViewManager::VM->AlertText2); });
  }

  Room room{2};
};

TEST_F(ThrowRoom, ACatchIsReportedToTheThrowerUnlessTheCaughtPlayerIsInvincible) {
  // The invincible case first: the other one's alert would still be showing.
  for (const bool invincible : {true, false}) {
    SCOPED_TRACE(invincible ? "invincible" : "vulnerable");
    // Invincibility does not stop the catch: the knot is required in both rounds, and only the
    // report to the thrower differs.
    room.h.in(1, [&] { room.local(1)->invincibility = invincible; });
    throwOnto(0, 1, "TrapThrow");
    room.h.run(1.5);
    // The caught player's own client roots him and reports to the thrower.
    Object_Knot* own = room.h.in(1, [&] { return childOf<Object_Knot>(room.local(1)); });
    ASSERT_NE(own, nullptr);
    // The knot on the caught player's client holds the thrower's view, as that client knows it.
    // The mark on the thrower's client has none.
    EXPECT_EQ(own->pv, room.copy(1, 0)->pv);
    EXPECT_FLOAT_EQ(room.h.in(1, [&] { return room.local(1)->move_speed + room.local(1)->add_move_speed; }),
                    0);
    // The thrower's client shows the same catch as a mark on the copy.
    Object_Knot* mark = room.h.in(0, [&] { return childOf<Object_Knot>(room.copy(0, 1)); });
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->pv, nullptr);
    EXPECT_EQ(room.h.in(0, [&] { return childOf<Object_Knot>(room.local(0)); }), nullptr);
    // Gives the report time to travel back to the thrower.
    room.h.run(0.5);
    const std::string told = room.copy(0, 1)->PlayerName + room.h.in(0, [] { return lang("damage"); });
    EXPECT_EQ(contains(hitAlerts(0), told), !invincible);
    // Also frees the caught player before the second round starts.
    room.h.run(5.0);
    EXPECT_EQ(room.h.in(0, [&] { return childOf<Object_Knot>(room.copy(0, 1)); }), nullptr)
        << "the mark goes after 5 s too";
  }
}

TEST_F(ThrowRoom, AMushroomLoversSpeedUpShowsAsPoisonOnTheOtherClient) {
  // Set on the player's own client, where he gets the speed-up. The other client still puts the
  // poison mark on his copy.
  room.h.in(1, [&] { room.local(1)->mushroomman = true; });
  throwOnto(0, 1, "MushroomThrow");
  room.h.run(1.5);
  room.h.in(1, [&] {
    EXPECT_EQ(allOf<SkillSpeedUp>().size(), 1u);
    EXPECT_FALSE(room.local(1)->poison);
    EXPECT_EQ(childOf<Object_Poison>(room.local(1)), nullptr);
  });
  Object_Poison* mark = room.h.in(0, [&] { return childOf<Object_Poison>(room.copy(0, 1)); });
  ASSERT_NE(mark, nullptr) << "the thrower's client sees a poisoned player";
  EXPECT_EQ(mark->pv, nullptr);
  room.h.run(0.5);
  EXPECT_FALSE(contains(hitAlerts(0), room.h.in(0, [] { return lang("damage"); }))) << "a speed-up is no hit";
  room.h.run(5.0);
  EXPECT_EQ(room.h.in(0, [&] { return childOf<Object_Poison>(room.copy(0, 1)); }), nullptr);
}

TEST_F(ThrowRoom, ABombHitIsReportedToTheThrower) {
  const int full = room.h.in(1, [] { return worldtest::gameManager()->HM->getHP(); });
  throwOnto(0, 1, "BombThrow");
  // Within the 0.3 s the thrower's client waits, so only the other client has a bomb yet.
  room.h.run(0.15);
  EXPECT_EQ(room.h.in(1, [] { return allOf<Object_Bomb>().size(); }), 1u) << "at once on the other client";
  EXPECT_EQ(room.h.in(0, [] { return allOf<Object_Bomb>().size(); }), 0u) << "later on the thrower's";
  // Brings the total to 3.15 s, past the 2.8 s at which the thrower's later bomb explodes, and
  // leaves time for the report.
  room.h.run(3.0);
  EXPECT_EQ(room.h.in(1, [] { return worldtest::gameManager()->HM->getHP(); }), full - 1);
  const std::string told = room.copy(0, 1)->PlayerName + room.h.in(0, [] { return lang("damage"); });
  EXPECT_TRUE(contains(hitAlerts(0), told));
}

}  // namespace
