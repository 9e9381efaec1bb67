// The characters' animation: the poses of the rig's clips, the states the
// game's own parameters put the local player in, and what a remote copy shows
// from what its client knows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lobby/Skinparts.h"
#include "match/player/Player_Animation.h"
#include "match/skills/MovementSkills.h"
#include "platform/engine/engine.h"
#include "scene/scene.h"
#include "tests/player/player_fixture.h"

namespace {

using playertest::makeCharacter;

constexpr float kDt = 0.02f;

// A dressed rig under an animator in a world that poses rigs, as the client's.
struct PosedFigure {
  explicit PosedFigure(std::shared_ptr<const eng::AnimatorController> controller)
      : world(eng::WorldConfig{"figure", kDt, 1.0f / 3, 5, false, true}) {
    eng::World::Scope s(world);
    scene::registerLobbyData();
    eng::GameObject* root = world.createObject("Figure");
    animator = root->addComponent<eng::Animator>();
    animator->controller = std::move(controller);
    animator->setBool("Alive", true);
    model = world.createObject("Model", &root->transform());
    sp = scene::buildSkinRig(*model);
    sp->setSkin(27, 0, 18, 51, 54, 48, 51, 0, 0);
  }
  void frames(int n) {
    eng::World::Scope s(world);
    for (int i = 0; i < n; ++i) world.frame(kDt);
  }
  eng::Transform& anchor(const char* name) { return *model->transform().findDeep(name); }
  // An anchor's turn from the bone above its own bone: that bone's pose.
  eng::Quat turnOf(const char* name) {
    eng::Transform& a = anchor(name);
    return a.parent()->parent()->rotation().conjugate() * a.rotation();
  }
  // Where an anchor is in the model's own space (the figure's heights).
  eng::Vec3 at(const char* name) { return model->transform().inverseTransformPoint(anchor(name).position()); }

  eng::World world;
  eng::Animator* animator = nullptr;
  eng::GameObject* model = nullptr;
  Skinparts* sp = nullptr;
};

// The clips at fixed times, as the anchors turn. The run plays at 1.2 heights
// a second here, one stride a second (Player_Animation::kStride).
TEST(CharacterClips, TheAnchorsTurnAsEachClipSaysAtItsTimes) {
  struct Case {
    const char* what;
    bool card;
    const char* flag;  // a bool set to true ("Alive" is set to false instead)
    float moveSpeed;   // above 0: running ("Speed" 1) at this pace
    int frames;
    const char* anchor;
    eng::Vec3 turn;
  } cases[] = {
      {"idle, half its bob", false, nullptr, 0, 60, "LKnee", {6, 0, 0}},
      {"idle, half its bob", false, nullptr, 0, 60, "LShoulder", {0, 0, -7}},
      {"a card's idle", true, nullptr, 0, 60, "RShoulder", {0, 0, 7}},
      {"run, half a stride", false, nullptr, 1.2f, 25, "LHip", {35, 0, 0}},
      {"run, half a stride", false, nullptr, 1.2f, 25, "RHip", {-35, 0, 0}},
      {"run, half a stride", false, nullptr, 1.2f, 25, "LShoulder", {-40, 0, -5}},
      {"run, half a stride", false, nullptr, 1.2f, 25, "RKnee", {10, 0, 0}},
      {"run, a whole stride", false, nullptr, 2.4f, 25, "LHip", {-35, 0, 0}},
      {"run, a whole stride", false, nullptr, 2.4f, 25, "RShoulder", {-40, 0, 5}},
      {"run, three quarters", false, nullptr, 1.5f, 30, "LKnee", {80, 0, 0}},
      {"run, three quarters", false, nullptr, 1.5f, 30, "LHip", {0, 0, 0}},
      {"jump", false, "Jump", 0, 20, "LHip", {-60, 0, 0}},
      {"jump", false, "Jump", 0, 20, "RKnee", {100, 0, 0}},
      {"hit, at its peak", false, "Hit", 0, 6, "Spine", {-18, 0, 0}},
      {"hit, at its peak", false, "Hit", 0, 6, "LShoulder", {-50, 0, -15}},
      {"hit, at its end", false, "Hit", 0, 21, "Spine", {0, 0, 0}},
      {"dead, lying", false, "Alive", 0, 60, "LowerSpine", {-90, 0, 0}},
      {"dead, lying", false, "Alive", 0, 60, "RShoulder", {0, 0, 75}},
  };
  for (const Case& c : cases) {
    PosedFigure f(c.card ? scene::cardAnimations() : scene::playerAnimations());
    if (c.flag) f.animator->setBool(c.flag, std::string(c.flag) != "Alive");
    if (c.moveSpeed > 0) {
      f.animator->setFloat("Speed", 1);
      f.animator->setFloat(Player_Animation::kMoveSpeed, c.moveSpeed);
    }
    f.frames(c.frames);
    EXPECT_LT(eng::angle(f.turnOf(c.anchor), eng::Quat::euler(c.turn)), 0.5f)
        << c.what << ": " << c.anchor << " turned " << eng::cat(f.turnOf(c.anchor).eulerAngles());
  }
}

// The same clips as one sees the figure.
TEST(CharacterClips, TheFigureRunsJumpsAndLiesAsItReads) {
  PosedFigure rest(scene::playerAnimations());
  rest.frames(1);
  const float headAtRest = rest.at("Head").y;
  const float kneeAtRest = rest.at("LKnee").y;
  EXPECT_GT(headAtRest, 0.7f);

  PosedFigure run(scene::playerAnimations());
  run.animator->setFloat("Speed", 1);
  run.animator->setFloat(Player_Animation::kMoveSpeed, 1.2f);
  run.frames(50);  // a whole stride: the left leg forward
  EXPECT_GT(run.at("LKnee").z, run.at("RKnee").z + 0.05f) << "the left knee ahead";
  EXPECT_LT(run.at("LElbow").z, run.at("RElbow").z - 0.05f) << "the left arm back";
  run.frames(25);
  EXPECT_LT(run.at("LKnee").z, run.at("RKnee").z - 0.05f) << "half a stride on, the other way round";
  EXPECT_GT(run.at("LElbow").z, run.at("RElbow").z + 0.05f);

  PosedFigure jump(scene::playerAnimations());
  jump.animator->setBool("Jump", true);
  jump.frames(20);
  EXPECT_GT(jump.at("LKnee").y, kneeAtRest + 0.08f) << "the knees drawn up";

  PosedFigure dead(scene::playerAnimations());
  dead.animator->setBool("Alive", false);
  dead.frames(60);
  EXPECT_LT(dead.at("Head").y, 0.2f) << "the head on the ground";
  EXPECT_LT(dead.at("Chest").y, 0.2f);
  const eng::Vec3 lying = dead.at("Head");
  dead.frames(100);
  EXPECT_LT(eng::distance(dead.at("Head"), lying), 1e-5f) << "and it lies still";
}

class PlayerAnimation : public playertest::OfflineGame {
 protected:
  JoystickConnecter* joystick() { return eng::find("JoystickConnecter")->getComponent<JoystickConnecter>(); }
};

TEST_F(PlayerAnimation, TheLocalPlayersStatesFollowTheGamesOwnParametersAndNothingIsPosedHeadless) {
  Player_Controller* pc = spawn(makeCharacter({.hp = 3, .skill1 = 1}));
  ASSERT_NE(pc, nullptr);
  eng::Animator* ani = pc->ani.get();
  eng::Transform* hip = pc->transform().findDeep("Bone_LHip");
  ASSERT_NE(hip, nullptr);
  step(5);
  EXPECT_EQ(ani->shownState(), "Idle");

  // The joystick: the run's pace is the move speed in the figure's heights a second.
  for (int i = 0; i < 20; ++i) {
    joystick()->Move({0, 1});
    step();
  }
  EXPECT_EQ(ani->shownState(), "Run");
  EXPECT_NEAR(ani->getFloat(Player_Animation::kMoveSpeed), (pc->move_speed + pc->add_move_speed) / kDt / 1.5f,
              1e-4f);
  joystick()->MoveEnd();
  step();
  EXPECT_EQ(ani->shownState(), "Idle");

  // The jump skill's rise.
  auto jumps = playertest::allOf<Skill_Jump>();
  ASSERT_EQ(jumps.size(), 1u);
  jumps[0]->Jump();
  step();
  EXPECT_EQ(ani->shownState(), "Jump");
  runSeconds(0.7f);
  EXPECT_EQ(ani->shownState(), "Idle");

  // A hit: the flinch plays over the hit state, whose hook clears "Hit".
  pc->Hit(1);
  step();
  EXPECT_EQ(ani->shownState(), "Hit");
  runSeconds(0.36f);
  EXPECT_TRUE(ani->getBool("Hit"));
  runSeconds(0.06f);
  EXPECT_FALSE(ani->getBool("Hit"));
  EXPECT_EQ(ani->shownState(), "Idle");

  // The give-up control: the death.
  joystick()->Dead();
  step();
  EXPECT_EQ(ani->shownState(), "Death");
  runSeconds(1);
  EXPECT_EQ(ani->shownState(), "Death");

  // This world draws nothing: the state machine ran, no bone moved.
  EXPECT_TRUE(ani->pose().empty());
  EXPECT_EQ(hip->localRotation(), eng::Quat{});
}

TEST(PlayerAnimationRemote, ARemoteCopyRunsAndJumpsByItsOwnMotionAndFlinchesOnItsPlayersHitReport) {
  playertest::Room room(3);
  Player_Controller* mine = room.spawn(0, makeCharacter({.hp = 3, .skill1 = 1}));
  ASSERT_NE(mine, nullptr);
  ASSERT_NE(room.spawn(2, makeCharacter({})), nullptr);
  Player_Controller* copy = room.copy(1, 0);
  ASSERT_NE(copy, nullptr);
  auto shown = [&] { return room.h.in(1, [&] { return copy->ani->shownState(); }); };
  auto stick = [&](eng::Vec2 v) {
    room.h.in(0, [&] { eng::find("JoystickConnecter")->getComponent<JoystickConnecter>()->Move(v); });
  };
  room.h.run(1);
  EXPECT_EQ(shown(), "Idle");

  // The owner runs for a second: the copy runs at about the owner's pace.
  for (int i = 0; i < 50; ++i) {
    stick({0.6f, 0.8f});
    room.h.step();
  }
  EXPECT_EQ(shown(), "Run");
  const float pace = room.h.in(0, [&] { return mine->ani->getFloat(Player_Animation::kMoveSpeed); });
  EXPECT_NEAR(room.h.in(1, [&] { return copy->ani->getFloat(Player_Animation::kMoveSpeed); }), pace,
              pace * 0.3f);
  room.h.in(0, [&] { eng::find("JoystickConnecter")->getComponent<JoystickConnecter>()->MoveEnd(); });
  room.h.run(0.6);
  EXPECT_EQ(shown(), "Idle");

  // The owner jumps: the copy tucks its legs while it sees the rise.
  room.h.in(0, [&] { playertest::allOf<Skill_Jump>().at(0)->Jump(); });
  bool tucked = false;
  for (int i = 0; i < 40; ++i) {
    room.h.step();
    tucked = tucked || shown() == "Jump";
  }
  EXPECT_TRUE(tucked);
  room.h.run(1.5);
  EXPECT_EQ(shown(), "Idle");

  // Another client forges a hit report on the owner's name: nothing shows.
  Player_Controller* attacker = room.copy(2, 2);
  room.h.in(2, [&] { attacker->pv->rpc("Hitting", net::Target::All, mine->PlayerName); });
  bool flinched = false;
  for (int i = 0; i < 25; ++i) {
    room.h.step();
    flinched = flinched || shown() == "Hit";
  }
  EXPECT_FALSE(flinched) << "only the victim's own client reports its hits";

  // The owner is hit by the attacker's bomb and reports it: its copy flinches.
  Player_Controller* bomber = room.copy(0, 2);
  room.h.in(0, [&] { mine->Hit(1, bomber->pv.get()); });
  EXPECT_TRUE(room.h.in(0, [&] { return mine->ani->getBool("Hit"); }));
  for (int i = 0; i < 25 && !flinched; ++i) {
    room.h.step();
    flinched = shown() == "Hit";
  }
  EXPECT_TRUE(flinched);
  room.h.run(0.6);
  EXPECT_FALSE(room.h.in(1, [&] { return copy->ani->getBool("Hit"); })) << "the hook cleared it";
  EXPECT_EQ(shown(), "Idle");
  EXPECT_TRUE(room.h.in(1, [&] { return copy->ani->getBool("Alive"); })) << "no death reaches a copy";
}

}  // namespace
