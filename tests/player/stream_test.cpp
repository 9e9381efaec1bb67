// The position stream's record and the remote copy's smoothing, and the value
// checks of the remote-call targets.
#include <cmath>
#include <limits>

#include "match/world/Object_Bomb.h"
#include "tests/player/player_fixture.h"

namespace {

using playertest::makeCharacter;
using playertest::OfflineGame;
using tarvolune::Player_Position;

// Tests what a player sends and accepts over the network: the position record, the smoothing that
// moves a remote copy towards it, and the arguments of the remote calls. The smoothing tests run
// one stream component in a bare world: read() hands it a record, step() lets it move the copy.
// The remote-call tests need a whole offline game, because accepted calls show alerts and throw
// objects. In both, a refused value must leave the last good state unchanged.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A remote copy's stream component on its own, as the smoothing sees it.
class Smoothing : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only warnings and worse are collected, so a count of log lines in a test isn't disturbed by
    // ordinary messages.
    world.setLogSink([this](eng::LogLevel l, std::string_view m) {
      if (l >= eng::LogLevel::Warning) log.emplace_back(m);
    });
    auto* owner = world.createObject("controller");
    owner->setActive(false);  // its start stays out of these tests
    pc = owner->addComponent<Player_Controller>();
    obj = world.createObject("copy");
    obj->transform().setLocalScale({1.5f, 1.5f, 1.5f});
    pos = obj->addComponent<Player_Position>();
    // The component asks its controller whether the copy is the owner's. Mine is left unset here,
    // so the copy follows what it reads until a test sets the flag.
    pos->PC = pc;
    step();
  }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) world.frame(playertest::kStep);
  }
  // Takes the place of the network: a stream opened for reading with these values is given to the
  // component as an arrived record.
  void read(eng::ValueList values) {
    net::Stream s(false, std::move(values));
    pos->SerializeView(s, net::MessageInfo{7, 0});
  }
  eng::Vec3 at() const { return obj->transform().position(); }

  eng::World world{eng::WorldConfig{"stream", playertest::kStep, 1.0f / 3, 3, false}};
  // Declared after the world and so destroyed before it; the order of these two members matters.
  eng::World::Scope scope{world};
  std::vector<std::string> log;
  Player_Controller* pc = nullptr;
  eng::GameObject* obj = nullptr;
  Player_Position* pos = nullptr;
};

TEST_F(Smoothing, TheRecordRoundsToTwoDecimalsAndTruncatesTheHeading) {
  EXPECT_FLOAT_EQ(Player_Position::Round2(12.3456f), 12.35f);
  EXPECT_FLOAT_EQ(Player_Position::Round2(-3.336f), -3.34f);
  // Values under half a hundredth vanish in the record, so a height of 0.004 is sent as 0.
  EXPECT_FLOAT_EQ(Player_Position::Round2(0.004f), 0.0f);
  EXPECT_EQ(Player_Position::Heading(eng::Quat::euler(0, 359.9f, 0)), 359);
  // -90.5 degrees is the same heading as 269.5, which is cut to 269. The heading is cut and not
  // rounded, so 359.9 can't turn into 360.
  EXPECT_EQ(Player_Position::Heading(eng::Quat::euler(0, -90.5f, 0)), 269);

  // Only the owner writes a record, so the component has to count as the owner's before the stream
  // is filled.
  pc->Mine = true;
  obj->transform().setPosition({12.3456f, 0.004f, -3.336f});
  obj->transform().setEulerAngles({0, 359.9f, 0});
  obj->transform().setLocalScale({0.876f, 0.876f, 0.876f});
  net::Stream s(true);
  pos->SerializeView(s, net::MessageInfo{});
  const eng::ValueList want = {12.35f, 0.0f, -3.34f, 359, 0.88f};
  ASSERT_EQ(s.values().size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    // Types are compared before values because the reading side refuses a record whose heading is
    // a float, and because std::get throws on the wrong type.
    ASSERT_EQ(eng::typeOf(s.values()[i]), eng::typeOf(want[i])) << i;
    if (auto* f = eng::as<float>(want[i]))
      EXPECT_FLOAT_EQ(std::get<float>(s.values()[i]), *f) << i;
    else
      EXPECT_EQ(s.values()[i], want[i]) << i;
  }
}

TEST_F(Smoothing, ANearTargetIsReachedInSmallStepsWithoutOvershootAndAFarOneAtOnce) {
  obj->transform().setPosition({0, 0, 0});
  // The gap of 0.05 is less than 0.15, so the speed is worked out from 0.15; without that floor
  // the copy would creep ever more slowly towards its target.
  read({0.05f, 0.0f, 0.0f, 0, 1.5f});
  step();
  EXPECT_NEAR(at().x, 0.15f * playertest::kStep * 10, 1e-6f) << "the least step";
  step();
  EXPECT_EQ(at(), (eng::Vec3{0.05f, 0, 0})) << "reached, not passed";

  read({3.05f, 0.0f, 0.0f, 0, 1.5f});
  step();
  // The speed is ten times the gap as it is in that step, here exactly 3 because the copy stood at
  // 0.05.
  EXPECT_NEAR(at().x, 0.05f + 3 * playertest::kStep * 10, 1e-4f) << "covers the gap in about 0.1 s";

  // The copy is at most at x = 3.05 by now, so the gap in x alone is 6.95 or more, over the limit
  // of 6.
  read({10.0f, 0.0f, 7.0f, 0, 1.5f});
  step();
  EXPECT_EQ(at(), (eng::Vec3{10, 0, 7})) << "a gap of more than 6 is closed at once";
}

TEST_F(Smoothing, HeadingAndScaleTurnAndGrowAtTheirSpeeds) {
  read({0.0f, 0.0f, 0.0f, 90, 0.5f});
  // Standing on the target position already, the copy only has to turn and change its scale.
  obj->transform().setPosition({0, 0, 0});
  step();
  EXPECT_NEAR(eng::angle(obj->transform().rotation(), eng::Quat{}), 500 * playertest::kStep, 0.01f);
  // The scale moves as a vector at 50 units a second. All three parts change equally, so each gets
  // the step divided by the square root of 3.
  EXPECT_NEAR(obj->transform().localScale().x, 1.5f - 50 * playertest::kStep / std::sqrt(3.0f), 1e-4f);
  step(10);
  EXPECT_LT(eng::angle(obj->transform().rotation(), eng::Quat::euler(0, 90, 0)), 0.01f);
  EXPECT_EQ(obj->transform().localScale(), (eng::Vec3{0.5f, 0.5f, 0.5f}));

  pc->Mine = true;  // the owner's own copy is never pulled
  read({5.0f, 0.0f, 5.0f, 180, 2.0f});
  step();
  EXPECT_EQ(at(), (eng::Vec3{0, 0, 0}));
}

TEST_F(Smoothing, StreamRecordsWithBadValuesAreDropped) {
  obj->transform().setPosition({1, 0, 1});
  // A good record first, so that there is a target, a heading and a scale that the bad ones could
  // spoil.
  read({2.0f, 0.0f, 2.0f, 45, 1.5f});
  const eng::Vec3 target = pos->m_NetworkPosition;
  // Covers values that are not finite, a scale that is finite but far out of range, a record one
  // value short, a heading of the wrong type, a single string and an empty record. Each must be
  // dropped whole, not used in part.
  const std::vector<eng::ValueList> bad = {
      {kNaN, 0.0f, 2.0f, 45, 1.5f}, {2.0f, kInf, 2.0f, 45, 1.5f},
      {2.0f, 0.0f, 2.0f, 45, kNaN}, {2.0f, 0.0f, 2.0f, 45, -3e38f},
      {2.0f, 0.0f, 2.0f, 45},       {2.0f, 0.0f, 2.0f, 45.0f, 1.5f},
      {std::string("x")},           {},
  };
  for (const auto& record : bad) read(record);
  EXPECT_EQ(pos->m_NetworkPosition, target);
  EXPECT_EQ(pos->recivey, 45);
  EXPECT_EQ(pos->scale, 1.5f);
  EXPECT_EQ(log.size(), 1u) << "logged once, not for every record of a bad peer";
  // Moving on for a while shows that no bad value reached the position by another way than the
  // fields checked above.
  step(20);
  EXPECT_TRUE(at().isFinite());
}

class RemoteCallValues : public OfflineGame {
 protected:
  void SetUp() override {
    OfflineGame::SetUp();
    pc = spawn(makeCharacter({}));
    ASSERT_NE(pc, nullptr);
  }
  // Sent by the owner and run on its own copy at once.
  void call(const char* method, const eng::Value& arg) { pc->pv->rpc(method, net::Target::All, arg); }
  Player_Controller* pc = nullptr;
};

TEST_F(RemoteCallValues, ArgumentsOutOfRangeAreDroppedAndLogged) {
  const auto info = playertest::alerts(*ViewManager::VM->InfoText);
  // Stages run from 1 to 7, so 0 and 8 test the nearest values outside; stage 7 is accepted at the
  // end of the test.
  for (int stage : {0, 8, -1, 1000}) call("Gatepass", stage);
  EXPECT_EQ(playertest::alerts(*ViewManager::VM->InfoText), info);
  EXPECT_TRUE(logged("\"Gatepass\""));

  // A known value to compare with, because a scale that is dropped must leave it in place.
  pc->recivesc = 1.5f;
  call("ReciveScale", kNaN);
  call("ReciveScale", kInf);
  // This one is finite, so a check for NaN and infinity alone would let it through.
  call("ReciveScale", 3e38f);
  EXPECT_EQ(pc->recivesc, 1.5f);

  const size_t objects = world.objectCount();
  for (const char* method : {"BombThrow", "TrapThrow", "MushroomThrow"}) {
    call(method, eng::Vec3{kNaN, 0, 0});
    call(method, eng::Vec3{0, -kInf, 0});
  }
  // Thrown objects appear only after a delay, so an immediate count would miss one that had been
  // accepted.
  runSeconds(0.5f);
  EXPECT_EQ(world.objectCount(), objects) << "nothing thrown";
  EXPECT_TRUE(logged("\"MushroomThrow\""));

  call("Gatepass", 7);
  EXPECT_TRUE(playertest::contains(playertest::alerts(*ViewManager::VM->InfoText),
                                   pc->PlayerName + LangManager::LM->getLang("gate7")));
}

TEST_F(RemoteCallValues, TheCastersOwnCopyPlacesItsBombsLateAtTheLastPosition) {
  // Both calls write the same bombvector, and the placing reads it later. The first bomb therefore
  // also lands at x 4, z 6, not at 1, 1.
  call("BombThrow", eng::Vec3{1, 1, 1});
  runSeconds(0.1f);
  call("BombThrow", eng::Vec3{4, 1, 6});
  EXPECT_EQ(pc->bombvector, (eng::Vec3{4, 1, 6}));
  EXPECT_TRUE(playertest::allOf<Object_Bomb>().empty());
  // The first call is now 0.55 s old and the second 0.45 s, so both delays have run out.
  runSeconds(0.45f);
  const auto placed = playertest::allOf<Object_Bomb>();
  ASSERT_EQ(placed.size(), 2u);
  for (Object_Bomb* b : placed) {
    EXPECT_EQ(b->pv.get(), pc->pv.get()) << "hits are reported to the thrower";
    EXPECT_EQ(b->transform().position().x, 4);
    EXPECT_EQ(b->transform().position().z, 6);
    if (auto* body = b->getComponent<eng::Rigidbody>()) {
      EXPECT_GT(body->velocity.y, 0) << "thrown upwards";
    }
  }
}

}  // namespace
