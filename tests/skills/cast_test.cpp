// The cast and throw skills: what a press makes, where, owned by whom, and in
// which order with the cool-down and the sounds; one-use item buttons.
#include <vector>

#include "match/skills/CastSkills.h"
#include "match/world/ItemPickup.h"
#include "match/world/Object_Bomb.h"
#include "match/world/Object_Mushroom.h"
#include "match/world/Object_Trap.h"
#include "platform/net/net.h"
#include "tests/skills/skills_fixture.h"

namespace skilltest {
namespace {

constexpr eng::Vec3 kCaster{3.3f, 0.7f, 8.6f};  // raised and off the cell centres

// Starts each test with a player who has no skills, standing at kCaster and turned 90 degrees
// about y, so that an object which copies the caster's rotation can be told from one left
// unrotated.
class Cast : public OfflineGame {
 protected:
  void SetUp() override {
    OfflineGame::SetUp();
    pc = spawn(makeCharacter({}));
    ASSERT_NE(pc, nullptr);
    holder = world.find("PlayerSkill");
    ASSERT_NE(holder, nullptr);
    testfloor::make(world, kCaster.y);  // the caster stands at its raised height
    pc->transform().setPosition(kCaster);
    pc->transform().setEulerAngles({0, 90, 0});
  }
  // Grants the skill's button to the player and returns it, started.
  eng::GameObject* grant(int id) {
    // The step after the grant lets the new button start. New buttons go to the end of the row, so
    // the last one is the one just granted; null means the row is empty.
    SkillManager::SM->SkillAdd(id, pc);
    step();
    return active().empty() ? nullptr : active().back();
  }
  // Reads the holder's children afresh on each call, so take it again after a cast or a removal.
  std::vector<eng::GameObject*> cast() const { return rowChildren(holder); }

  Player_Controller* pc = nullptr;
  eng::GameObject* holder = nullptr;
};

TEST_F(Cast, ACastPutsTheCastersNetworkObjectAtItsPlaceUnderTheSkillHolder) {
  // height is the absolute y expected of the object, not an offset from the caster; turned says
  // whether it takes the caster's rotation.
  struct Case {
    int id;
    const char* name;
    float height;
    bool turned;
  };
  const Case cases[] = {{9, "Player_Snake", 0, false},
                        {27, "Player_Spike", 0, false},
                        {31, "Player_Fire", 0, false},
                        {24, "Object_Cloud", 1.5f, false},
                        {16, "UpDownWall", -1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng::GameObject* b = grant(c.id);
    ASSERT_NE(b, nullptr);
    auto* sc = b->getComponent<Skill_Cooltime>();
    // Counted after the grant and just before the press, so the difference covers the press alone.
    const unsigned sounds = skillSounds();
    ASSERT_TRUE(tap(*b));
    EXPECT_TRUE(sc->Cool);
    EXPECT_EQ(skillSounds(), sounds + 2) << "the cool-down's and the skill's own";

    std::vector<eng::GameObject*> made = cast();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->name(), c.name);
    auto* view = made[0]->getComponent<net::NetworkView>();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isMine());
    EXPECT_EQ(view->ownerActor(), net::localActor());
    const eng::Vec3 p = made[0]->transform().position();
    EXPECT_NEAR(p.x, kCaster.x, 1e-5f) << "the caster's raw x and z";
    EXPECT_NEAR(p.z, kCaster.z, 1e-5f);
    // With the caster at y 0.7, a cloud placed relative to it would be at 2.2 and a wall at -0.3;
    // the test wants 1.5 and -1.
    EXPECT_NEAR(p.y, c.height, 1e-5f) << "a fixed height whatever the caster's";
    const eng::Quat want = c.turned ? pc->transform().rotation() : eng::Quat{};
    EXPECT_LT(eng::angle(made[0]->transform().rotation(), want), 1e-3f);

    // Pressed again only after its cool-down.
    EXPECT_FALSE(tap(*b));
    // The cast object is a network object and goes through net::destroy, the button is local. Both
    // must be gone before the next case, which expects exactly one child under the holder.
    net::destroy(made[0]);
    eng::destroy(b);
    step();
  }
}

TEST_F(Cast, AThrowSendsItsCallWithThePointOneUnitOverTheCaster) {
  // Works out to (3.3, 1.7, 8.6). Unlike the casts above, a throw does follow the caster's height.
  const eng::Vec3 point = kCaster + eng::Vec3{0, 1, 0};
  for (const int id : {25, 37}) {
    SCOPED_TRACE(id);
    eng::GameObject* b = grant(id);
    ASSERT_NE(b, nullptr);
    const unsigned sounds = skillSounds();
    ASSERT_TRUE(tap(*b));
    EXPECT_TRUE(b->getComponent<Skill_Cooltime>()->Cool);
    EXPECT_EQ(skillSounds(), sounds + 2);
    // The caster's own copy comes with the press.
    eng::GameObject* copy = nullptr;
    // copy stays null unless exactly one object of the type belonging to this id exists, so a
    // missing, doubled or wrong object fails the ASSERT below.
    if (id == 25 && allOf<Object_Trap>().size() == 1) copy = &allOf<Object_Trap>()[0]->gameObject();
    if (id == 37 && allOf<Object_Mushroom>().size() == 1) copy = &allOf<Object_Mushroom>()[0]->gameObject();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->transform().position(), point);
    eng::destroy(copy);
    eng::destroy(b);
    step();
  }

  // The bomb: its sound first, and the caster's copy 0.3 s later.
  eng::GameObject* b = grant(17);
  ASSERT_NE(b, nullptr);
  const unsigned sounds = skillSounds();
  ASSERT_TRUE(tap(*b));
  EXPECT_EQ(skillSounds(), sounds + 2);
  EXPECT_TRUE(allOf<Object_Bomb>().empty());
  // Probes the 0.3 s delay from both sides: still nothing at 0.28 s, then two more steps carry the
  // time past it.
  runSeconds(0.28f);
  EXPECT_TRUE(allOf<Object_Bomb>().empty());
  step(2);
  ASSERT_EQ(allOf<Object_Bomb>().size(), 1u);
  // The bomb may already have moved, being up to two steps old here, so its place is compared with
  // a tolerance instead of exactly.
  EXPECT_LT(eng::distance(allOf<Object_Bomb>()[0]->transform().position(), point), 0.1f);
}

TEST_F(Cast, AOneUseItemButtonIsUsedUpByItsPressWhichStillCasts) {
  struct Case {
    const char* path;
    const char* name;
  };
  for (const Case& c : {Case{"Skill/Skill_Spike", "Skill_Spike"}, Case{"Skill/Skill_Trap", "Skill_Trap"}}) {
    SCOPED_TRACE(c.name);
    // Held through a Ref because the button dies during the test: the Ref turns empty once the
    // object is gone, where a raw pointer would dangle.
    eng::Ref<eng::GameObject> b = ItemPickup::AddItemButton(c.path, c.name, *pc);
    ASSERT_TRUE(b);
    step();
    ASSERT_TRUE(tap(*b));
    // The press only requests the destruction. The button still exists until the step below, which
    // is why the same press can go on to cast.
    EXPECT_TRUE(b->destroyRequested()) << "consumed by the cool-down's start";
    // One check serves both cases: the spike is found under the holder, the trap by its component.
    const bool made = !cast().empty() || !allOf<Object_Trap>().empty();
    EXPECT_TRUE(made) << "and the same press made its object";
    step();
    EXPECT_FALSE(b);
    EXPECT_TRUE(items().empty());
    // Clears both kinds of object, since a spike left from the first case would make the second
    // case's check pass by itself.
    for (eng::GameObject* o : cast()) net::destroy(o);
    for (Object_Trap* t : allOf<Object_Trap>()) eng::destroy(&t->gameObject());
    step();
  }
}

TEST_F(Cast, APressWithoutAPlayerDoesNothing) {
  eng::GameObject* b = grant(31);
  ASSERT_NE(b, nullptr);
  b->getComponent<Skill_Fire>()->PC = nullptr;
  // The tap itself is accepted; it is the skill that declines. The cool-down must not start
  // either, or a press that made nothing would still cost the player the wait.
  ASSERT_TRUE(tap(*b));
  EXPECT_FALSE(b->getComponent<Skill_Cooltime>()->Cool);
  EXPECT_TRUE(cast().empty());
}

TEST(CastRoom, OnlyTheCastersCopyOfAnIronThornTrapStartsWithItsSecondSpikeOff) {
  // Two clients share a room, each with its own world. room.h.in(i, ...) runs code inside client
  // i's world, so globals such as GameManager::GM and the current world refer to that client
  // there.
  Room room(2);
  Player_Controller* caster = room.spawn(0, makeCharacter({.skill1 = 27, .skill2 = 25}));
  room.spawn(1, makeCharacter({}));
  ASSERT_NE(caster, nullptr);
  room.h.run(0.2);
  // Taken in the caster's world because localActor() depends on the client; it is compared later
  // from inside the other one.
  const int owner = room.h.in(0, [] { return net::localActor(); });
  room.h.in(0, [&] {
    GameManager* gm = GameManager::GM.get().get();
    std::vector<eng::GameObject*> buttons = rowChildren(gm->SkillGrid.get());
    ASSERT_EQ(buttons.size(), 2u);
    // Buttons follow slot order, so the spike of skill1 comes first and the trap of skill2 second.
    // The skills are called directly, without a tap.
    buttons[0]->getComponent<Skill_Spike>()->Spike();
    buttons[1]->getComponent<Skill_Trap>()->Trap();
  });
  room.h.run(0.3);

  // Searches whichever world is current, so the same lambda serves both clients. Tagged objects
  // without a NetworkView are left out, which keeps only the networked ones.
  auto spikes = [] {
    std::vector<eng::GameObject*> out;
    for (eng::GameObject* o : eng::World::current().findAllWithTag("Object_SpikeTrap"))
      if (o->getComponent<net::NetworkView>()) out.push_back(o);
    return out;
  };
  // The second spike is child 1, and its box collider tells whether it is on.
  auto secondOn = [](eng::GameObject* o) {
    return o->transform().child(1)->gameObject().getComponent<eng::BoxCollider>()->enabled();
  };
  room.h.in(0, [&] {
    std::vector<eng::GameObject*> mine = spikes();
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_FALSE(secondOn(mine[0]));
    EXPECT_TRUE(mine[0]->transform().child(0)->gameObject().getComponent<eng::BoxCollider>()->enabled());
  });
  room.h.in(1, [&] {
    std::vector<eng::GameObject*> theirs = spikes();
    ASSERT_EQ(theirs.size(), 1u);
    EXPECT_EQ(theirs[0]->getComponent<net::NetworkView>()->ownerActor(), owner);
    EXPECT_TRUE(secondOn(theirs[0])) << "the other clients' copies are as the template makes them";
    // The trap's copy came with the call, handed the caster's view here.
    std::vector<Object_Trap*> traps = allOf<Object_Trap>();
    ASSERT_EQ(traps.size(), 1u);
    // room.copy(1, 0) is client 1's copy of player 0, so the trap must hold the view of the caster
    // as seen in this world, not the one in the caster's own.
    EXPECT_EQ(traps[0]->pv, room.copy(1, 0)->pv);
  });
}

}  // namespace
}  // namespace skilltest
