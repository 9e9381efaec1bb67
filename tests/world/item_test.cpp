// Item pickups: the one-use buttons they grant (one of a kind), the speed-up
// and the heal, the taken item's float over its taker, and what each kind does
// far from the camera's target.
#include "match/player/Follow_Camera.h"
#include "match/player/HPManager.h"
#include "match/skills/MovementSkills.h"
#include "match/skills/SkillComponent.h"
#include "match/skills/SkillManager.h"
#include "match/skills/Skill_Cooltime.h"
#include "match/world/ItemPickup.h"
#include "match/world/Item_Speed.h"
#include "tests/world/world_fixture.h"

namespace {

using worldtest::alerts;
using worldtest::allOf;
using worldtest::contains;
using worldtest::lang;
using worldtest::OfflineWorld;
using worldtest::Room;

// SetUp puts the player here, and drop() uses it by default, so an item dropped without a place is
// touched at once. The far camera target shares its x and height and lies 195 further along z.
constexpr eng::Vec3 kAt{5, 0, 5};

// Reads the grid of the world it is called in, so a Room test must call it inside h.in(). The
// buttons come in child order, so a later grant has the higher index, and the pointers are
// borrowed from the world.
std::vector<eng::GameObject*> itemButtons() {
  std::vector<eng::GameObject*> out;
  // A button whose destruction is requested can still hang under the grid, so it is left out of
  // the count.
  for (eng::Transform* t : worldtest::gameManager()->ItemGrid->transform().children())
    if (!t->gameObject().destroyRequested()) out.push_back(&t->gameObject());
  return out;
}

class Items : public OfflineWorld {
 protected:
  void SetUp() override {
    // The base set-up has to come first, since the lines below use its world and player.
    OfflineWorld::SetUp();
    testfloor::make(world);  // the player stands at kAt
    moveTo(kAt);
    step();
  }
  // An item put down where the local player stands, taken at the next step.
  eng::Ref<eng::GameObject> drop(const char* path, eng::Vec3 at = kAt) {
    // The handle reads false once the item has been destroyed, which is how the tests see that an
    // item went.
    return eng::instantiate(path, at, eng::Quat{}, &gm->MM->mh->transform());
  }
  // Makes the camera watch a point far ahead, so that kAt is far.
  void lookFarAway() {
    auto* far = eng::createObject("FarTarget");
    far->transform().setPosition({5, 0, 200});
    gm->FC->Target = far;
    runSeconds(1.1f);
    // IsNear takes only a z. If 5 still counted as near, the far cases that follow would prove
    // nothing.
    ASSERT_FALSE(WorldObject::IsNear(kAt.z));
  }
};

TEST_F(Items, AnItemGivesOneButtonOfItsKindAndFloatsOverItsTakerForASecond) {
  eng::Ref<eng::GameObject> first = drop("Map/Item_Bomb");
  step(2);
  std::vector<eng::GameObject*> buttons = itemButtons();
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_EQ(buttons[0]->name(), "Skill_Bomb");
  // Slots count from 1: the first button stands at poisionItem(1) and the mushroom's at
  // poisionItem(2).
  EXPECT_EQ(buttons[0]->transform().localPosition(), SkillManager::SM->poisionItem(1));
  EXPECT_EQ(buttons[0]->transform().localScale(), (eng::Vec3{1, 1, 1}));
  EXPECT_EQ(buttons[0]->getComponent<SkillComponent>()->PC, me);
  auto* sc = buttons[0]->getComponent<Skill_Cooltime>();
  EXPECT_TRUE(sc->once);
  EXPECT_FALSE(sc->Cool) << "ready at once";

  ASSERT_TRUE(first);
  auto* item = first->getComponent<ItemPickup>();
  EXPECT_TRUE(item->getItem);
  EXPECT_EQ(item->player, &me->gameObject());
  EXPECT_FALSE(item->Cube) << "the model goes";
  // An exact match is possible because the player has not moved from kAt since the take.
  EXPECT_EQ(first->transform().position(), kAt + ItemPickup::kFloat);
  EXPECT_TRUE(first->getComponent<eng::AudioSource>()->isPlaying());

  // A second bomb item is used up for nothing; a mushroom item adds its own.
  eng::Ref<eng::GameObject> second = drop("Map/Item_Bomb");
  step(2);
  EXPECT_EQ(itemButtons().size(), 1u);
  // getItem shows that the second bomb was really taken, so the unchanged button count is not just
  // a missed touch.
  EXPECT_TRUE(second->getComponent<ItemPickup>()->getItem);
  drop("Map/Item_Mushroom");
  step(2);
  buttons = itemButtons();
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_EQ(buttons[1]->name(), "Skill_Mushroom");
  EXPECT_EQ(buttons[1]->transform().localPosition(), SkillManager::SM->poisionItem(2));

  // Both bombs were taken before this wait, so a full second ends the float of each.
  runSeconds(1.0f);
  EXPECT_FALSE(first);
  EXPECT_FALSE(second);
  EXPECT_EQ(itemButtons().size(), 2u) << "the buttons stay";
}

TEST_F(Items, FarFromTheCameraOnlyATakenSpikeItemGoesOnFloating) {
  struct Case {
    // floatsFar tells whether a taken item is still there once its far sleep is over; spinsNear
    // whether a lying one turns near the target.
    const char* path;
    bool floatsFar;
    bool spinsNear;
  };
  const Case cases[] = {{"Map/Item_Bomb", false, true},
                        {"Map/Item_Mushroom", false, true},
                        {"Map/Item_Spike", true, true},
                        {"Map/Item_Speed", false, false}};
  // Lying near: they turn, but for the speed item.
  for (const Case& c : cases) {
    // 15 units to the side of the player but at the same z: near by the z test, yet out of reach.
    eng::Ref<eng::GameObject> it = drop(c.path, {20, 0, 5});
    step(10);
    EXPECT_EQ(eng::angle(it->transform().rotation(), eng::Quat{}) > 1, c.spinsNear) << c.path;
    eng::destroy(it.get());
  }
  lookFarAway();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    eng::Ref<eng::GameObject> lying = drop(c.path, {20, 0, 5});
    // One item lies out of reach and one is taken at kAt, so each kind is checked in both states
    // under the same far camera.
    eng::Ref<eng::GameObject> taken = drop(c.path);
    // A far item looks at the camera's target only after its sleep (0.5 s,
    // the spike's 1 s): then a taken one goes, or the spike starts its float.
    runSeconds(1.05f);
    EXPECT_LT(eng::angle(lying->transform().rotation(), eng::Quat{}), 1e-4f) << "far: it sleeps";
    EXPECT_EQ(static_cast<bool>(taken), c.floatsFar);
    if (c.floatsFar) {
      EXPECT_EQ(taken->transform().position(), kAt + ItemPickup::kFloat);
      // The spike's float begins only after its 1 s sleep, so it ends about 2 s after the drop:
      // 1.05 s and 1 s more pass that point.
      runSeconds(1.0f);
      EXPECT_FALSE(taken) << "after its second";
    }
    eng::destroy(lying.get());
    // Buttons are one of a kind and outlive their items, so the grid is emptied here and the step
    // carries the destruction out before the next kind.
    for (eng::GameObject* b : itemButtons()) eng::destroy(b);
    step();
  }
}

TEST_F(Items, AHealItemHealsOnlyBelowTheMaximumAndSaysSoEitherWay) {
  // Both passes expect full hit points: unhurt, this shows that the heal does not pass the
  // maximum; after HPHit(-1), that it gives the lost point back.
  for (const bool hurt : {false, true}) {
    SCOPED_TRACE(hurt ? "hurt" : "at full hit points");
    const int full = gm->HM->MaxHP;
    if (hurt) gm->HM->HPHit(-1);
    // Without this the second pass could find the message left by the first.
    ViewManager::VM->AlertText2->Q.clear();
    // Dropped out of reach, so that the item can draw its kind in the step and have it replaced by
    // hand before the player touches it.
    eng::Ref<eng::GameObject> it = drop("Map/Item_Speed", {20, 0, 5});
    step();
    auto* speed = it->getComponent<Item_Speed>();
    speed->type = 0;
    moveTo({20, 0, 5});
    step(2);
    EXPECT_TRUE(speed->getItem);
    EXPECT_EQ(gm->HM->getHP(), full);
    EXPECT_TRUE(contains(alerts(ViewManager::VM->AlertText2), lang("hpregen")));
    EXPECT_TRUE(allOf<SkillSpeedUp>().empty());
    // The player must leave before the next pass drops its item at the same place, or that one
    // would be taken before its type is set.
    moveTo(kAt);
    runSeconds(1.1f);
  }
}

TEST_F(Items, ASpeedItemOfTheSpeedKindGivesTheTimedSpeedUp) {
  eng::Ref<eng::GameObject> it = drop("Map/Item_Speed", {20, 0, 5});
  step();
  auto* speed = it->getComponent<Item_Speed>();
  speed->type = 1;
  // Counted before the touch, so the new icon is expected in the next slot: with 2 icons there, at
  // poisionpassive(3).
  const int icons = LiveChildCount(gm->SkillGridPassive.get());
  moveTo({20, 0, 5});
  step(2);
  std::vector<SkillSpeedUp*> ups = allOf<SkillSpeedUp>();
  ASSERT_EQ(ups.size(), 1u);
  EXPECT_EQ(ups[0]->PC, me);
  EXPECT_EQ(ups[0]->transform().parent(), &gm->SkillGridPassive->transform());
  EXPECT_EQ(ups[0]->transform().localPosition(), SkillManager::poisionpassive(icons + 1));
  EXPECT_EQ(ups[0]->transform().localScale(), (eng::Vec3{0.6f, 0.6f, 0.6f}));
  EXPECT_FLOAT_EQ(me->add_move_speed, SkillSpeedUp::kSpeed);
}

TEST_F(Items, EachSpeedItemShowsTheKindItDrew) {
  int speedUps = 0;
  // 120 draws give 90 speed-ups on average. The bounds let 71 to 109 pass, more than four standard
  // deviations (about 4.7 each) to either side, so a chance failure is very rare.
  const int n = 120;
  for (int i = 0; i < n; ++i) {
    auto* speed = drop("Map/Item_Speed", {40, 0, 5})->getComponent<Item_Speed>();
    step();
    EXPECT_EQ(speed->blue->activeSelf(), speed->type == 1);
    EXPECT_EQ(speed->red->activeSelf(), speed->type == 0);
    // type is 1 for the speed-up and 0 for the heal, so the sum counts the speed-ups.
    speedUps += speed->type;
    eng::destroy(&speed->gameObject());
  }
  // 9 chances in 12.
  EXPECT_GT(speedUps, n * 9 / 12 - 20);
  EXPECT_LT(speedUps, n * 9 / 12 + 20);
  EXPECT_LT(speedUps, n);
}

TEST(ItemRoom, AnotherClientsTakerGetsNothingHereButTheItemFloatsOverHim) {
  Room room(2);
  room.h.each([](int) { testfloor::make(eng::World::current()); });  // the taker stands at height 0
  room.h.in(1, [&] { room.local(1)->transform().setPosition({12, 0, 5}); });
  // The taker's new position has to reach client 0 before the items appear, as client 0 judges the
  // touch by its own copy of that player.
  room.h.run(1.0);
  eng::Ref<eng::GameObject> here, there;
  room.h.in(0, [&] { here = eng::instantiate("Map/Item_Bomb", {12, 0, 5}, eng::Quat{}); });
  room.h.in(1, [&] { there = eng::instantiate("Map/Item_Bomb", {12, 0, 5}, eng::Quat{}); });
  // Long enough for the take on both clients but shorter than the one-second float, so client 0's
  // item can still be looked at.
  room.h.run(0.3);
  room.h.in(1, [&] { EXPECT_EQ(itemButtons().size(), 1u) << "the taker's own client grants"; });
  room.h.in(0, [&] {
    ASSERT_TRUE(here);
    auto* item = here->getComponent<ItemPickup>();
    EXPECT_TRUE(item->getItem);
    // copy(0, 1) is client 0's copy of player 1: the item follows that copy, not client 0's own
    // player.
    EXPECT_EQ(item->player, &room.copy(0, 1)->gameObject());
    EXPECT_TRUE(itemButtons().empty());
    EXPECT_FALSE(here->getComponent<eng::AudioSource>()->isPlaying());
  });
  room.h.run(1.0);
  EXPECT_FALSE(here);
  EXPECT_FALSE(there);
}

}  // namespace
