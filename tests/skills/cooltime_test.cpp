// The cool-down contract between a skill and its button: presses while
// cooling never arrive, the dial, stage-delayed rates, buttons that start
// cooling, and the invincibility button.
#include <limits>

#include "core/SoundManager.h"
#include "match/maze/MazeManager.h"
#include "match/player/HPManager.h"
#include "match/skills/SkillComponent.h"
#include "match/skills/Skill_invincibility.h"
#include "platform/ui/ui.h"
#include "tests/skills/skills_fixture.h"

namespace skilltest {
namespace {

// A skill that only counts its presses and keeps the contract.
class PressCounter : public SkillComponent {
 public:
  int presses = 0;
  // The count goes up before the cool-down is looked up, so a press that reaches the skill is
  // recorded even when FindSC() finds nothing.
  void Press() {
    ++presses;
    // The skill itself starts the cool-down by reporting its use. Without this call the button
    // would stay ready and each tap would arrive.
    if (FindSC()) SC->OnClicked();
  }
  // Makes Press callable by name. makeButton wires the button with the string "Press", so the two
  // names must stay equal.
  ENG_METHODS(PressCounter, ENG_METHOD(Press))
};

struct Settings {
  float cooltimemax = 5;
  bool StageDelay = false;
  bool cooltimeStart = false;
  float cooltimestarttime = 0;
  bool nonsound = false;
};

class Cooldown : public OfflineGame {
 protected:
  // A button in the active row, as a template builds one.
  PressCounter* makeButton(const Settings& s) {
    // Empties the row before a second button is built, so a test can call makeButton repeatedly
    // and have only the newest one. button is a Ref and is empty on the first call.
    if (button) gm->SkillGrid->transform().destroyChildren();
    eng::GameObject* o = world.createObject("TestButton", &gm->SkillGrid->transform());
    o->transform().setLocalPosition(SkillManager::poision(1));
    o->addComponent<ui::Sprite>()->size = {100, 100};
    auto* area = o->addComponent<ui::TouchArea>();
    area->size = {100, 100};
    auto* sc = o->addComponent<Skill_Cooltime>();
    sc->bc = area;
    sc->ut = world.createObject("Dial", &o->transform())->addComponent<ui::Sprite>();
    // The settings go in before the step() below, because the component checks them when it
    // starts. Written after that step they would escape the check that the refusal test relies on.
    sc->cooltimemax = s.cooltimemax;
    sc->StageDelay = s.StageDelay;
    sc->cooltimeStart = s.cooltimeStart;
    sc->cooltimestarttime = s.cooltimestarttime;
    sc->nonsound = s.nonsound;
    auto* counter = o->addComponent<PressCounter>();
    o->addComponent<ui::Button>()->onClick.push_back({counter, "Press"});
    step();  // the button starts
    button = o;
    return counter;
  }
  // Looks the component up through button at each call, so it follows the latest makeButton. It
  // must not be called before a button has been made.
  Skill_Cooltime& cool() { return *button->getComponent<Skill_Cooltime>(); }

  eng::Ref<eng::GameObject> button;
};

TEST_F(Cooldown, PressesDoNotArriveUntilTheCooldownHasRun) {
  ASSERT_NE(spawn(makeCharacter({})), nullptr);
  PressCounter* skill = makeButton({.cooltimemax = 5});
  EXPECT_FALSE(cool().Cool);
  EXPECT_FLOAT_EQ(cool().ut->fill, 0) << "ready";

  ASSERT_TRUE(tap(*button));
  EXPECT_EQ(skill->presses, 1);
  EXPECT_TRUE(cool().Cool) << "cooling as soon as the use returns";
  EXPECT_FLOAT_EQ(cool().ut->fill, 1);
  // The disabled touch area is what keeps a tap from reaching the skill.
  EXPECT_FALSE(cool().bc->enabled());
  tap(*button);
  EXPECT_EQ(skill->presses, 1) << "no press while cooling";

  runSeconds(2.5f);
  EXPECT_NEAR(cool().ut->fill, 0.5f, 0.01f) << "the dial falls linearly";
  // 2.5 + 2.4 = 4.9 s have run here, just short of the 5 s length; the next 0.2 s carry it past
  // the end.
  runSeconds(2.4f);
  EXPECT_TRUE(cool().Cool);
  runSeconds(0.2f);
  EXPECT_FALSE(cool().Cool);
  EXPECT_TRUE(cool().bc->enabled());
  ASSERT_TRUE(tap(*button));
  EXPECT_EQ(skill->presses, 2);
}

TEST_F(Cooldown, UseSoundsUnlessTheButtonIsSilent) {
  ASSERT_NE(spawn(makeCharacter({})), nullptr);
  makeButton({});
  unsigned before = skillSounds();
  // OnClicked() is called directly, not through a tap, so only the sound of the use itself is
  // counted.
  cool().OnClicked();
  EXPECT_EQ(skillSounds(), before + 1);

  makeButton({.nonsound = true});
  before = skillSounds();
  cool().OnClicked();
  EXPECT_EQ(skillSounds(), before);
  EXPECT_TRUE(cool().Cool);
}

TEST(CooldownRate, DeeperStagesCoolSlowerTestingEachGateStrictly) {
  eng::Vec3 gates[7];
  for (int k = 0; k < 7; ++k) gates[k] = {0, 0, 10.0f * (k + 1)};
  // The gates stand at z = 10, 20, ... 70, and a gate counts only once z is greater than its own.
  // So 20 has passed one gate and keeps rate 1, while 20.5 has passed two and gets 0.8. Passing
  // the first gate alone slows nothing, and past the seventh the rate stays at 0.3.
  const std::pair<float, float> cases[] = {{-3, 1.0f},    {10.5f, 1.0f}, {20, 1.0f},    {20.5f, 0.8f},
                                           {30.5f, 0.7f}, {40.5f, 0.6f}, {50.5f, 0.5f}, {60.5f, 0.4f},
                                           {70, 0.4f},    {70.5f, 0.3f}, {500, 0.3f}};
  for (const auto& [z, rate] : cases) EXPECT_FLOAT_EQ(Skill_Cooltime::StageRate(z, gates, 7), rate) << z;
}

TEST_F(Cooldown, StageDelayFollowsThePlayersStageInEveryStep) {
  Player_Controller* pc = spawn(makeCharacter({}));
  ASSERT_NE(pc, nullptr);
  ASSERT_TRUE(gm->MM);
  // The same gate positions as in the rate test, so z = 75 is past all seven gates and z = 2 is
  // before the first.
  for (int k = 0; k < 7; ++k) gm->MM->GatePoint[k] = {0, 0, 10.0f * (k + 1)};
  makeButton({.cooltimemax = 5, .StageDelay = true});
  testfloor::make(world);  // the player stands in every stage the test puts it in

  // In stage 8 the five seconds take 5 / 0.3.
  pc->transform().setPosition({3, 0, 75});
  cool().OnClicked();
  // 5 / 0.3 is about 16.67 s. After 16.4 s only 4.92 s of cooling are done, and after 16.8 s it is
  // 5.04 s.
  runSeconds(16.4f);
  EXPECT_TRUE(cool().Cool);
  runSeconds(0.4f);
  EXPECT_FALSE(cool().Cool);

  // Leaving stage 8 after 3 s (0.9 s done) for stage 1: the rest at rate 1.
  cool().OnClicked();
  runSeconds(3.0f);
  // Three seconds at rate 0.3 give 0.9 s; the extra term allows for one more step of 0.02 s.
  EXPECT_NEAR(cool().cooltime, 0.9f + 0.02f * 0.3f, 0.02f);
  pc->transform().setPosition({3, 0, 2});
  // 5 - 0.9 leaves 4.1 s at rate 1, so the button still cools after 4.0 s and is ready after 4.2
  // s. A rate fixed at the press would need far longer.
  runSeconds(4.0f);
  EXPECT_TRUE(cool().Cool);
  runSeconds(0.2f);
  EXPECT_FALSE(cool().Cool);
}

TEST_F(Cooldown, ButtonThatStartsCoolingBeginsAtItsStartTime) {
  ASSERT_NE(spawn(makeCharacter({})), nullptr);
  // The start time counts as cooling already done: 3 of 5 s leave 2 s, which is why 2.1 s are
  // enough below.
  PressCounter* skill = makeButton({.cooltimemax = 5, .cooltimeStart = true, .cooltimestarttime = 3});
  EXPECT_TRUE(cool().Cool);
  EXPECT_FALSE(cool().bc->enabled());
  tap(*button);
  EXPECT_EQ(skill->presses, 0);
  runSeconds(2.1f);
  EXPECT_FALSE(cool().Cool);
  ASSERT_TRUE(tap(*button));
  EXPECT_EQ(skill->presses, 1);
}

// Settings that would leave the button dark for good: each is refused with a
// log line when the button starts, and the button works on the default length
// or from the start of its cool-down.
TEST_F(Cooldown, SettingsThatWouldNeverEndACooldownAreRefusedWhenTheButtonStarts) {
  ASSERT_NE(spawn(makeCharacter({})), nullptr);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    Settings s;
    // A refused length is replaced by 5. A refused start leaves the valid length of 4 as it was.
    float length;  // the length the button then has
  };
  const Case cases[] = {
      {"no length", {.cooltimemax = 0}, 5},
      {"a negative length", {.cooltimemax = -3}, 5},
      {"a length that is no number", {.cooltimemax = nan}, 5},
      {"an endless length", {.cooltimemax = inf}, 5},
      {"a start at the length", {.cooltimemax = 4, .cooltimeStart = true, .cooltimestarttime = 4}, 4},
      {"a start past the length", {.cooltimemax = 4, .cooltimeStart = true, .cooltimestarttime = 9}, 4},
      {"a start that is no number", {.cooltimemax = 4, .cooltimeStart = true, .cooltimestarttime = nan}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t lines = log.size();
    PressCounter* skill = makeButton(c.s);
    // Exactly one line for each bad setting, so a check repeated in every step would fail here.
    ASSERT_EQ(log.size(), lines + 1);
    EXPECT_NE(log.back().find("refused"), std::string::npos) << log.back();
    EXPECT_EQ(cool().cooltimemax, c.length);
    // Without cooltimeStart the button begins ready and needs a tap to start cooling; the others
    // cool already. That first tap is also why the press count below is 2 for these and 1 for the
    // rest.
    if (!c.s.cooltimeStart) {
      ASSERT_TRUE(tap(*button));
    }
    EXPECT_TRUE(cool().Cool);
    // The whole length has to pass, also for a refused start: with length 4 the area is still off
    // at 3.9 s and on again at 4.1 s.
    runSeconds(c.length - 0.1f);
    EXPECT_FALSE(cool().bc->enabled());
    runSeconds(0.2f);
    EXPECT_FALSE(cool().Cool);
    ASSERT_TRUE(tap(*button)) << "the button works again";
    EXPECT_EQ(skill->presses, c.s.cooltimeStart ? 1 : 2);
  }
  // A start just short of the length is kept.
  const size_t lines = log.size();
  // 3.9 of 4 s leave 0.1 s, so the 0.2 s below end the cool-down.
  makeButton({.cooltimemax = 4, .cooltimeStart = true, .cooltimestarttime = 3.9f});
  EXPECT_EQ(log.size(), lines);
  runSeconds(0.2f);
  EXPECT_FALSE(cool().Cool);
}

TEST_F(Cooldown, AShieldWhoseTemplateHasNoLengthTakesOneHitNotEveryHit) {
  const eng::Template* shield = eng::Templates::find("Skill/Skill_Shield_Button");
  ASSERT_NE(shield, nullptr);
  // Registers a wrapper under the same path. It captures the first build function by value, runs
  // it, then sets the length to 0. This has to happen before the spawn, which builds the button
  // from the template.
  eng::Templates::add(shield->path, [build = shield->build](eng::GameObject& o) {
    build(o);
    o.getComponent<Skill_Cooltime>()->cooltimemax = 0;
  });
  Player_Controller* pc = spawn(makeCharacter({.hp = 3, .skill1 = 11}));
  ASSERT_NE(pc, nullptr);
  ASSERT_TRUE(pc->shield);
  EXPECT_TRUE(logged("refused"));
  pc->Hit(1);
  EXPECT_EQ(gm->HM->hitpoint, 3) << "the shield takes the first hit";
  // No step runs between the two hits, so the cool-down has to begin inside the first Hit call.
  pc->Hit(1);
  EXPECT_EQ(gm->HM->hitpoint, 2) << "and cools, so the next one hurts";
}

TEST_F(Cooldown, InvincibilityButtonAddsTimerIconAndAuraForEightSeconds) {
  // Skill 41 gives the button in the active row. Skill 14 already fills the first passive place,
  // so the timer icon has to take the second one.
  Player_Controller* pc = spawn(makeCharacter({.hp = 3, .skill1 = 14, .skill2 = 41}));
  ASSERT_NE(pc, nullptr);
  ASSERT_EQ(active().size(), 1u);
  ASSERT_EQ(passive().size(), 1u);
  eng::GameObject* b = active()[0];
  const unsigned sounds = skillSounds();
  ASSERT_TRUE(tap(*b));
  EXPECT_EQ(skillSounds(), sounds + 2) << "the use and the press";
  EXPECT_TRUE(b->getComponent<Skill_Cooltime>()->Cool);

  auto icons = passive();
  ASSERT_EQ(icons.size(), 2u);
  // A Ref turns false once its object is destroyed, which is how the end of the timer and of the
  // aura is seen below.
  eng::Ref<eng::GameObject> timer = icons[1];
  EXPECT_FLOAT_EQ(timer->transform().localPosition().x, 110);
  EXPECT_EQ(timer->transform().localScale(), (eng::Vec3{0.6f, 0.6f, 0.6f}));
  eng::Transform* auraPlace = pc->transform().find("invincibility");
  ASSERT_NE(auraPlace, nullptr) << "the aura is on the player";
  eng::Ref<eng::GameObject> aura = &auraPlace->gameObject();
  EXPECT_EQ(aura->transform().localPosition(), (eng::Vec3{0, 0, 0}));
  EXPECT_EQ(aura->transform().localScale(), (eng::Vec3{0.4f, 0.4f, 0.4f}));

  step();
  EXPECT_TRUE(pc->invincibility);
  pc->Hit(1);
  EXPECT_EQ(gm->HM->hitpoint, 3);
  // With the step above, 7.82 s have run here and 8.22 s after the next wait, on either side of
  // the 8 s.
  runSeconds(7.8f);
  EXPECT_TRUE(pc->invincibility);
  runSeconds(0.4f);
  EXPECT_FALSE(pc->invincibility);
  EXPECT_FALSE(timer) << "the timer icon removes itself";
  EXPECT_FALSE(aura);
  pc->Hit(1);
  EXPECT_EQ(gm->HM->hitpoint, 2);
}

}  // namespace
}  // namespace skilltest
