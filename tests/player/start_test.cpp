// The player object's start: record, stats, badges and name label, and the
// spawn data read from another client.
#include <cmath>

#include "tests/player/player_fixture.h"

namespace {

using playertest::makeCharacter;
using playertest::OfflineGame;
using playertest::Stats;

// Checks the player object's start: the rating badge computed from a character record, then the
// stats, camera, labels and flags that the owner takes from the record, and last the handling of
// spawn data that is missing, malformed or out of range. The rating is a static function and needs
// no game; the other tests spawn a player in an offline game and read the result from the player
// and from the managers that its start writes to.
TEST(PlayerRating, BadgeSumsSkillsPointsPartsAndThresholds) {
  struct Case {
    const char* name;
    Stats s;
    int rating;
  };
  const Case cases[] = {
      {"everything: at least 13, shown as 8", {5, 1.1f, 5.0f, 3, 2, 8, 1, 2, 3}, 8},
      {"a plain character", {1, 1.0f, 4.5f, 0, 0, 0}, 1},
      {"grade 3 lifts view and speed over their thresholds", {1, 1.0f, 4.5f, 0, 0, 3}, 3},
      {"view exactly 4.6 does not count", {1, 1.0f, 4.6f, 0, 0, 0}, 1},
      {"speed 1.1 counts, weapon and shield count one each", {2, 1.1f, 4.2f, 7, 1, 0}, 5},
      {"the skill slots weigh 1, 2 and 3", {1, 1.0f, 4.5f, 0, 0, 0, 0, 9, 0}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Player_Controller::Rating(makeCharacter(c.s)), c.rating);
  }
}

class PlayerStart : public OfflineGame {};

TEST_F(PlayerStart, OwnerTakesStatsCameraJoystickAndLabelsFromTheRecord) {
  const character ch = makeCharacter({4, 1.1f, 4.8f, 2, 1, 8});
  // The key flag is set before the spawn so that the check below can see the start clear it.
  gm->setKey(true);
  Player_Controller* pc = spawn(ch);
  ASSERT_NE(pc, nullptr);
  EXPECT_TRUE(pc->Mine);
  EXPECT_EQ(pc->transform().parent(), &gm->PM->transform());

  // Hit points 4, one more for the shield and one for grade 8; the key flag cleared.
  EXPECT_EQ(gm->HM->hitpoint, 6);
  EXPECT_EQ(gm->HM->MaxHP, 6);
  EXPECT_FALSE(gm->Key);

  // With speed 1.1 and grade 8 this is 0.09075 + 0.0144 = 0.10515. The grade's share is also kept
  // on its own in skilladd_move_speed.
  EXPECT_FLOAT_EQ(pc->move_speed, 1.1f * 0.075f * 1.1f + 8 * 0.0018f);
  EXPECT_FLOAT_EQ(pc->skilladd_move_speed, 8 * 0.0018f);
  EXPECT_EQ(gm->FC->Target.get(), &pc->gameObject());
  // The view stat becomes the camera's height: 4.8 plus 0.05 for each grade gives 5.2, and the
  // second height term starts at 0.
  EXPECT_FLOAT_EQ(gm->FC->vogan, 4.8f + 8 * 0.05f);
  EXPECT_EQ(gm->FC->vogan2, 0);
  // The start links the player to scene objects that exist before it: the joystick bridge, the
  // skill object and the game time text.
  auto* bridge = world.find("JoystickConnecter")->getComponent<JoystickConnecter>();
  EXPECT_EQ(bridge->PC.get(), pc);
  EXPECT_EQ(pc->PS.get(), world.findIncludingInactive("PlayerSkill"));
  EXPECT_EQ(pc->GTL.get(), ViewManager::VM->GameTimeText.get());

  const std::string name = PrefsManager::PlayerName.get();
  EXPECT_EQ(pc->PlayerName, name);
  EXPECT_EQ(gm->PlayerName, name);
  // The label has two lines, level and name, and both text objects must show the same string.
  EXPECT_EQ(pc->TM->text, "Lv.1\n" + name);
  EXPECT_EQ(pc->TM2->text, pc->TM->text);
  EXPECT_EQ(pc->TM->transform().parent(), &pc->transform());
  EXPECT_EQ(pc->TM->transform().localPosition(), (eng::Vec3{0, 0.9f, 0}));
  EXPECT_EQ(pc->TM3->sprite, ViewManager::VM->SS[8]);

  int badges = 0;
  // Badges are recognised by their scale and place under the player, because nothing on the player
  // lists them.
  for (eng::Transform* t : pc->transform().children())
    if (t->localScale() == eng::Vec3(0.5f, 0.5f, 0.5f) && t->localPosition() == eng::Vec3(0, 0.2f, 0))
      ++badges;
  EXPECT_EQ(badges, 1) << "one grade badge at the feet";
  EXPECT_TRUE(pc->isInvoking("SendScale"));
}

TEST_F(PlayerStart, KeysTakenAndUsedSetBothFlags) {
  Player_Controller* pc = spawn(makeCharacter({}));
  ASSERT_NE(pc, nullptr);
  // Key() sets only the game manager's flag. KeyOnce() sets the player's own flag too, and
  // useKey() has to clear both, or a used key would still count.
  pc->Key();
  EXPECT_TRUE(gm->Key);
  EXPECT_FALSE(pc->Oncekey);
  pc->KeyOnce();
  EXPECT_TRUE(gm->Key);
  EXPECT_TRUE(pc->Oncekey);
  pc->useKey();
  EXPECT_FALSE(gm->Key);
  EXPECT_FALSE(pc->Oncekey);
}

TEST_F(PlayerStart, SpawnDataFromAnotherClientIsCheckedBeforeUse) {
  // Builds a record that parses correctly but holds a chosen grade and hit points, so that only
  // the ranges are tested by it.
  auto recordWith = [](int grade, int hp) {
    character c = makeCharacter({});
    c.grade = grade;
    c.hp = hp;
    return c.toJson();
  };
  struct Case {
    const char* name;
    eng::ValueList data;
    int grade;  // the badge it must show
    int hp;     // the hit points the owner gets
    const char* logs;
  };
  const std::vector<Case> cases = {
      {"no items at all", {}, 0, 1, "no name"},
      {"items of the wrong types", {1.5f, 7, std::string("x")}, 0, 1, "no character record"},
      {"a record that does not parse",
       {std::string("a"), std::string("{\"hp\":"), 3},
       0,
       1,
       "does not parse"},
      {"a record of the wrong kind", {std::string("a"), std::string("[1,2]"), 3}, 0, 1, "does not parse"},
      {"grade above 8 (and its extra point)", {std::string("a"), recordWith(12, 2), 3}, 8, 3, "grade 12"},
      {"negative grade and hit points", {std::string("a"), recordWith(-3, -100), 3}, 0, 1, "grade -3"},
      {"hit points past the badges", {std::string("a"), recordWith(0, 2000000000), 3}, 0, 5, "hit points"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied for every row, so that the message searched for below can't come from an earlier
    // one.
    log.clear();
    // The raw data goes straight into the spawn, without a start handler that would build a
    // well-formed record first.
    eng::GameObject* obj = net::instantiate("Player/Player", {1, 0, 1}, eng::Quat{}, 0, c.data);
    ASSERT_NE(obj, nullptr);
    step();
    auto* pc = obj->getComponent<Player_Controller>();
    ASSERT_TRUE(pc->started());
    EXPECT_TRUE(logged(c.logs));
    EXPECT_EQ(gm->HM->MaxHP, c.hp);
    const auto& ss = ViewManager::VM->SS;
    // The rating picks a sprite by index, so a sprite from outside this list would mean that a bad
    // value got through.
    EXPECT_NE(std::find(ss.begin(), ss.end(), pc->TM3->sprite), ss.end()) << pc->TM3->sprite;
    EXPECT_FALSE(logged("no rating badge"));
    EXPECT_FALSE(logged("Player/Grade/")) << "every badge shown is a template that exists";
    std::vector<std::string> badges;
    for (eng::Transform* t : pc->transform().children())
      if (t->localPosition() == eng::Vec3(0, 0.2f, 0)) badges.push_back(t->gameObject().name());
    // Exactly one badge may hang at the feet, named after the grade that is left after the limits,
    // such as "8" for the sent 12.
    EXPECT_EQ(badges, std::vector<std::string>{std::to_string(c.grade)})
        << "the grade badge template by name";
    // Removes the player before the next row, so that each row reads the managers after a start of
    // its own.
    net::destroy(obj);
    step();
  }
}

}  // namespace
