// The skill catalogue: what each grant makes, where the icons go, stat and
// flag grants, and the re-layout of the rows.
#include <set>

#include "match/player/Follow_Camera.h"
#include "match/player/HPManager.h"
#include "match/skills/MovementSkills.h"
#include "match/skills/SizeSkills.h"
#include "match/skills/SkillComponent.h"
#include "match/skills/Skill_invincibility.h"
#include "tests/skills/skills_fixture.h"

namespace skilltest {
namespace {

using Catalogue = OfflineGame;

float xOf(const eng::GameObject* o) {
  return o->transform().localPosition().x;
}

TEST_F(Catalogue, ActiveButtonsRunLeftwardsFromTheRowOriginInSlotOrder) {
  Player_Controller* pc = spawn(makeCharacter({.skill1 = 1, .skill2 = 38, .skill3 = 40}));
  ASSERT_NE(pc, nullptr);
  auto buttons = active();
  ASSERT_EQ(buttons.size(), 3u);
  EXPECT_TRUE(passive().empty());
  EXPECT_FLOAT_EQ(xOf(buttons[0]), -15);
  EXPECT_FLOAT_EQ(xOf(buttons[1]), -130);
  EXPECT_FLOAT_EQ(xOf(buttons[2]), -245);
  EXPECT_NE(buttons[0]->getComponent<Skill_Jump>(), nullptr);
  EXPECT_NE(buttons[1]->getComponent<Skill_Fly>(), nullptr);
  EXPECT_NE(buttons[2]->getComponent<Skill_Giant>(), nullptr);
  for (auto* b : buttons) {
    EXPECT_EQ(b->transform().localScale(), (eng::Vec3{1, 1, 1}));
    EXPECT_EQ(b->transform().localPosition().y, 0);
    EXPECT_EQ(b->getComponent<SkillComponent>()->PC.get(), pc);
    EXPECT_NE(b->getComponent<Skill_Cooltime>(), nullptr);
  }
}

TEST_F(Catalogue, PassiveIconsRunRightwardsAndSetTheirFlags) {
  Player_Controller* pc = spawn(makeCharacter({.skill1 = 14, .skill2 = 18}));
  ASSERT_NE(pc, nullptr);
  auto icons = passive();
  ASSERT_EQ(icons.size(), 2u);
  EXPECT_TRUE(active().empty());
  EXPECT_FLOAT_EQ(xOf(icons[0]), 45);
  EXPECT_FLOAT_EQ(xOf(icons[1]), 110);
  for (auto* i : icons) EXPECT_EQ(i->transform().localScale(), (eng::Vec3{0.6f, 0.6f, 0.6f}));
  EXPECT_TRUE(pc->snakefriend);
  EXPECT_TRUE(pc->DoubleGold);
  EXPECT_FALSE(pc->firefriend || pc->pricklefriend || pc->StageBounus20 || pc->exp50 || pc->mushroomman);
}

TEST_F(Catalogue, EachFlagGrantSetsItsOwnFlagAndShowsAnIcon) {
  struct Case {
    int id;
    bool Player_Controller::*flag;
  };
  const Case cases[] = {{14, &Player_Controller::snakefriend},   {15, &Player_Controller::pricklefriend},
                        {18, &Player_Controller::DoubleGold},    {32, &Player_Controller::firefriend},
                        {33, &Player_Controller::StageBounus20}, {34, &Player_Controller::exp50},
                        {44, &Player_Controller::mushroomman}};
  const std::vector<bool Player_Controller::*> all = {
      &Player_Controller::snakefriend, &Player_Controller::pricklefriend, &Player_Controller::DoubleGold,
      &Player_Controller::firefriend,  &Player_Controller::StageBounus20, &Player_Controller::exp50,
      &Player_Controller::mushroomman};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Player_Controller* pc = spawn(makeCharacter({.skill1 = c.id}));
    ASSERT_NE(pc, nullptr);
    for (auto flag : all) EXPECT_EQ(pc->*flag, flag == c.flag);
    EXPECT_EQ(passive().size(), 1u);
  }
}

TEST_F(Catalogue, StatGrantsScaleTheRecordsValuesBeforeTheGradeBonus) {
  Player_Controller* pc =
      spawn(makeCharacter({.speed = 1.2f, .view = 4.0f, .weapon = 2, .grade = 4, .skill1 = 8, .skill2 = 2}));
  ASSERT_NE(pc, nullptr);
  EXPECT_NEAR(pc->move_speed, 1.2f * 0.075f * 1.1f * 1.1f + 4 * 0.0018f, 1e-6f);
  ASSERT_TRUE(gm->FC);
  EXPECT_NEAR(gm->FC->vogan, 4.0f * 1.3f + 4 * 0.05f, 1e-5f);
  EXPECT_EQ(passive().size(), 2u);

  // The same skill in two slots applies twice.
  pc = spawn(makeCharacter({.speed = 1.0f, .skill1 = 8, .skill3 = 8}));
  EXPECT_NEAR(pc->move_speed, 0.075f * 1.1f * 1.1f, 1e-6f);
  EXPECT_EQ(passive().size(), 2u);
}

TEST_F(Catalogue, RandomHpOverridesTheRecordAndTheShieldAndGradeHearts) {
  std::set<int> seen;
  for (int i = 0; i < 24; ++i) {
    spawn(makeCharacter({.hp = 5, .shield = 1, .grade = 8, .skill2 = 22}));
    ASSERT_TRUE(gm->HM);
    const int hp = gm->HM->hitpoint;
    EXPECT_GE(hp, 1);
    EXPECT_LE(hp, 4);
    EXPECT_EQ(gm->HM->MaxHP, hp);
    seen.insert(hp);
  }
  EXPECT_GE(seen.size(), 3u) << "drawn, not fixed";
  EXPECT_TRUE(active().empty() && passive().empty());
}

TEST_F(Catalogue, FreeStartAndExpensiveChangeNothingOnThePlayer) {
  Player_Controller* plain = spawn(makeCharacter({.hp = 3, .grade = 2}));
  ASSERT_NE(plain, nullptr);
  const float speed = plain->move_speed;
  const eng::Vec3 scale = plain->transform().localScale();
  const float view = gm->FC->vogan;
  const int parts = plain->transform().childCount();  // the respawn removes this object

  Player_Controller* pc = spawn(makeCharacter({.hp = 3, .grade = 2, .skill1 = 29, .skill2 = 35}));
  ASSERT_NE(pc, nullptr);
  EXPECT_TRUE(active().empty());
  EXPECT_TRUE(passive().empty());
  EXPECT_TRUE(items().empty());
  EXPECT_EQ(pc->move_speed, speed);
  EXPECT_EQ(pc->transform().localScale(), scale);
  EXPECT_EQ(gm->FC->vogan, view);
  EXPECT_EQ(gm->HM->hitpoint, 3);
  EXPECT_FALSE(pc->shield);
  EXPECT_FALSE(pc->snakefriend || pc->DoubleGold || pc->invincibility);
  // Nothing carried beyond the player's own parts.
  EXPECT_EQ(pc->transform().childCount(), parts);
}

TEST_F(Catalogue, IdsWithoutARowAreIgnored) {
  Player_Controller* pc = spawn(makeCharacter({}));
  ASSERT_NE(pc, nullptr);
  const int children = pc->transform().childCount();
  for (int id : {0, -3, 45, 1000}) SkillManager::SM->SkillAdd(id, pc);
  SkillManager::SM->SkillAdd(1, nullptr);
  step();
  EXPECT_TRUE(active().empty());
  EXPECT_TRUE(passive().empty());
  EXPECT_EQ(pc->transform().childCount(), children);
}

// Every button row makes its button with the player handed to its skill, or,
// while the scene has no template for it, logs the path and makes nothing.
TEST_F(Catalogue, EveryButtonRowMakesItsButtonOrLogsTheMissingTemplate) {
  const std::pair<int, const char*> rows[] = {
      {1, "Skill/Skill_Jump"},         {3, "Skill/Skill_Dash"},      {7, "Skill/Skill_Hawkeye"},
      {9, "Skill/Skill_Snake"},        {12, "Skill/Skill_KeyMaker"}, {13, "Skill/Skill_Invisible"},
      {16, "Skill/Skill_UpDownWall"},  {17, "Skill/Skill_Bomb"},     {19, "Skill/Skill_Warp"},
      {21, "Skill/Skill_ViewAnother"}, {23, "Skill/Skill_FindKey"},  {24, "Skill/Skill_Cloud"},
      {25, "Skill/Skill_Trap"},        {26, "Skill/Skill_UpUp"},     {27, "Skill/Skill_Spike"},
      {31, "Skill/Skill_Fire"},        {37, "Skill/Skill_Mushroom"}, {38, "Skill/Skill_Fly"},
      {39, "Skill/Skill_ViewKey"},     {40, "Skill/Skill_Giant"},    {41, "Skill/Skill_invincibility"}};
  for (const auto& [id, path] : rows) {
    SCOPED_TRACE(path);
    log.clear();
    Player_Controller* pc = spawn(makeCharacter({.skill2 = id}));
    ASSERT_NE(pc, nullptr);
    if (eng::Templates::find(path)) {
      auto buttons = active();
      ASSERT_EQ(buttons.size(), 1u);
      EXPECT_EQ(buttons[0]->name(), std::string(path).substr(6));
      EXPECT_FLOAT_EQ(xOf(buttons[0]), -15);
      auto* skill = buttons[0]->getComponent<SkillComponent>();
      ASSERT_NE(skill, nullptr);
      EXPECT_EQ(skill->PC.get(), pc);
    } else {
      EXPECT_TRUE(active().empty());
      EXPECT_TRUE(logged(path));
    }
  }
}

TEST_F(Catalogue, KidShrinksTheOwnerAndEveryOtherCopyPaperManOnlyTheOwner) {
  Room room(2);
  Player_Controller* kid = room.spawn(0, makeCharacter({.skill1 = 10, .skill2 = 43}));
  ASSERT_NE(kid, nullptr);
  Player_Controller* paper = room.spawn(1, makeCharacter({.skill3 = 42}));
  ASSERT_NE(paper, nullptr);
  room.h.run(0.2);

  const float kidScale = 1.5f * 0.6f;
  room.h.in(0, [&] {
    EXPECT_NEAR(kid->transform().localScale().x, kidScale, 1e-5f);
    EXPECT_NEAR(kid->transform().localScale().y, kidScale, 1e-5f);
    EXPECT_NE(kid->transform().find("Skill_Sparkle"), nullptr);
  });
  Player_Controller* kidCopy = room.copy(1, 0);
  ASSERT_NE(kidCopy, nullptr);
  room.h.in(1, [&] {
    EXPECT_NEAR(kidCopy->transform().localScale().x, kidScale, 1e-5f);
    EXPECT_NEAR(kidCopy->transform().localScale().z, kidScale, 1e-5f);
    EXPECT_NE(kidCopy->transform().find("Skill_Sparkle"), nullptr) << "the sparkle shows on every copy";
    EXPECT_TRUE(rowChildren(GameManager::GM->SkillGridPassive.get()).empty())
        << "another player's kid makes no icon here";
  });

  room.h.in(1, [&] {
    const eng::Vec3 s = paper->transform().localScale();
    EXPECT_FLOAT_EQ(s.x, 0.05f);
    EXPECT_FLOAT_EQ(s.y, 1.5f);
    EXPECT_FLOAT_EQ(s.z, 1.5f);
    ASSERT_TRUE(paper->cc);
    EXPECT_FLOAT_EQ(paper->cc->radius, 0.025f);
  });
  Player_Controller* paperCopy = room.copy(0, 1);
  ASSERT_NE(paperCopy, nullptr);
  // The grant runs on the owner only; what the others show of the flat shape
  // comes with the player's position stream.
  room.h.in(0, [&] {
    ASSERT_TRUE(paperCopy->cc);
    EXPECT_NE(paperCopy->cc->radius, 0.025f);
  });
}

TEST_F(Catalogue, ShieldAbsorbsAHitWhileReadyAndThenCools) {
  Player_Controller* pc = spawn(makeCharacter({.hp = 3, .skill1 = 11}));
  ASSERT_NE(pc, nullptr);
  ASSERT_TRUE(pc->shield);
  auto icons = passive();
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(pc->shield.get(), icons[0]->getComponent<Skill_Cooltime>());
  auto* own = icons[0]->getComponent<eng::AudioSource>();
  ASSERT_NE(own, nullptr);
  const unsigned ownBefore = own->playCount();
  const unsigned soundsBefore = skillSounds();

  // Two hits in one step: the shield takes the first, the second does damage.
  pc->Hit(1);
  EXPECT_EQ(gm->HM->hitpoint, 3);
  EXPECT_TRUE(pc->shield->Cool);
  EXPECT_EQ(own->playCount(), ownBefore + 1);
  EXPECT_EQ(skillSounds(), soundsBefore + 1);
  pc->Hit(1);
  EXPECT_EQ(gm->HM->hitpoint, 2);

  runSeconds(pc->shield->cooltimemax + 0.1f);
  EXPECT_FALSE(pc->shield->Cool);
  pc->Hit(1);
  EXPECT_EQ(gm->HM->hitpoint, 2) << "ready again after its cool-down";
}

// A one-use item button taken out of the item row closes the row up 0.1 s later.
TEST_F(Catalogue, ConsumedItemButtonClosesUpTheItemRow) {
  Player_Controller* pc = spawn(makeCharacter({.skill1 = 1, .skill2 = 3}));
  ASSERT_NE(pc, nullptr);
  ASSERT_EQ(active().size(), 2u);
  // Item buttons made as the item pickups make them.
  auto addItem = [&] {
    eng::GameObject* b = eng::instantiate("Skill/Skill_Jump", &gm->ItemGrid->transform());
    b->transform().setLocalPosition(SkillManager::SM->poisionItem(static_cast<int>(items().size())));
    auto* sc = b->getComponent<Skill_Cooltime>();
    sc->cooltimeStart = false;
    sc->once = true;
    b->getComponent<SkillComponent>()->PC = pc;
    return b;
  };
  eng::Ref<eng::GameObject> first = addItem();
  eng::Ref<eng::GameObject> second = addItem();
  step();
  EXPECT_FLOAT_EQ(xOf(first.get()), -245);
  EXPECT_FLOAT_EQ(xOf(second.get()), -360);

  // Using the first consumes it; the second moves up only after 0.1 s.
  ASSERT_TRUE(tap(*first));
  step();
  EXPECT_FALSE(first);
  EXPECT_FLOAT_EQ(xOf(second.get()), -360);
  runSeconds(0.1f);
  EXPECT_FLOAT_EQ(xOf(second.get()), -245);

  // Consuming the last one and gaining a new item puts it at -245 again.
  ASSERT_TRUE(tap(*second));
  runSeconds(0.2f);
  EXPECT_TRUE(items().empty());
  eng::Ref<eng::GameObject> third = addItem();
  step();
  EXPECT_FLOAT_EQ(xOf(third.get()), -245);
  // The active row is re-laid by the same call and keeps its places.
  EXPECT_FLOAT_EQ(xOf(active()[0]), -15);
  EXPECT_FLOAT_EQ(xOf(active()[1]), -130);
}

// The passive row is never re-laid: a timed icon that removed itself leaves a
// gap, and the next icon is placed by the row's child count.
TEST_F(Catalogue, PassiveRowKeepsTheGapOfATimedIcon) {
  Player_Controller* pc = spawn(makeCharacter({.skill1 = 14, .skill2 = 41}));
  ASSERT_NE(pc, nullptr);
  ASSERT_EQ(passive().size(), 1u);
  // A speed-up as the speed item makes it, then a plain icon after it.
  eng::GameObject* speed = eng::instantiate("Skill/Skill_SpeedUp", &gm->SkillGridPassive->transform());
  speed->transform().setLocalPosition(SkillManager::poisionpassive(static_cast<int>(passive().size())));
  speed->getComponent<SkillSpeedUp>()->PC = pc;
  SkillManager::SM->SkillAdd(18, pc);
  ASSERT_EQ(passive().size(), 3u);
  EXPECT_FLOAT_EQ(xOf(passive()[1]), 110);
  EXPECT_FLOAT_EQ(xOf(passive()[2]), 175);

  runSeconds(5.2f);  // the speed-up is over and gone
  ASSERT_EQ(passive().size(), 2u);
  EXPECT_FLOAT_EQ(xOf(passive()[0]), 45);
  EXPECT_FLOAT_EQ(xOf(passive()[1]), 175);

  // The invincibility's timer icon goes to the place of the third.
  ASSERT_EQ(active().size(), 1u);
  ASSERT_TRUE(tap(*active()[0]));
  ASSERT_EQ(passive().size(), 3u);
  EXPECT_FLOAT_EQ(xOf(passive()[2]), 175);
}

}  // namespace
}  // namespace skilltest
