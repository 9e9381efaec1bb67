// The on-screen joystick: one move event per fixed step while held outside the
// dead zone, whatever the frame rate, and one move-end when it stops.
#include <cmath>

#include "ui_fixture.h"

namespace {

using uitest::UiTest;

class JoystickTest : public UiTest {
 protected:
  JoystickTest() {
    auto* o = child("Joystick", {-400, -200});
    stick = o->addComponent<input::Joystick>();
    stick->onMove.push_back({rec, "Move"});
    stick->onMoveEnd.push_back({rec, "MoveEnd"});
  }
  input::Joystick* stick;
};

TEST_F(JoystickTest, MovesOncePerFixedStepAtAnyFrameRate) {
  for (float fps : {30.0f, 60.0f, 144.0f}) {
    SCOPED_TRACE(fps);
    rec->moves.clear();
    stick->setAxis({0, 1});
    auto stepsBefore = world.fixedStepCount();
    world.runFor(1.0f, 1.0f / fps);
    auto steps = world.fixedStepCount() - stepsBefore;
    EXPECT_NEAR(static_cast<double>(steps), 50.0, 1.0);
    EXPECT_EQ(rec->moves.size(), steps);
    for (auto v : rec->moves) EXPECT_EQ(v, eng::Vec2(0, 1));
    stick->setAxis({});
    world.frame(0.02f);
  }
}

TEST_F(JoystickTest, MoveEndFiresOnceWhenLetGo) {
  stick->setAxis({3, 4});  // longer than 1: cut to the unit length
  world.frame(0.02f);
  ASSERT_EQ(rec->moves.size(), 1u);
  EXPECT_NEAR(rec->moves[0].x, 0.6f, 1e-6);
  EXPECT_NEAR(rec->moves[0].y, 0.8f, 1e-6);
  stick->setAxis({});
  world.runFor(0.5f, 0.02f);
  EXPECT_EQ(rec->moveEnds, 1);
  EXPECT_EQ(rec->moves.size(), 1u);
  EXPECT_FALSE(stick->held());

  // Inside the dead zone nothing moves, and nothing has to end.
  stick->setAxis({0.05f, 0});
  world.runFor(0.5f, 0.02f);
  EXPECT_TRUE(stick->held());
  EXPECT_EQ(rec->moves.size(), 1u);
  stick->setAxis({});
  world.frame(0.02f);
  EXPECT_EQ(rec->moveEnds, 1);

  // Hidden while held (the game view closes): it ends once, and stays quiet.
  stick->setAxis({1, 0});
  world.frame(0.02f);
  stick->gameObject().setActive(false);
  world.runFor(0.2f, 0.02f);
  EXPECT_EQ(rec->moveEnds, 2);
  stick->gameObject().setActive(true);
  world.runFor(0.2f, 0.02f);
  EXPECT_EQ(rec->moves.size(), 2u);
}

TEST_F(JoystickTest, ATouchThatBeginsOnTheStickDrivesIt) {
  stick->radius = 100;
  touch(3, eng::TouchPhase::Began, {-400, -200});  // the centre: inside the dead zone
  touch(3, eng::TouchPhase::Moved, {-350, -200});
  EXPECT_TRUE(stick->held());
  EXPECT_EQ(stick->axis(), eng::Vec2(0.5f, 0));
  EXPECT_EQ(stick->knobOffset(), eng::Vec2(50, 0));
  // The finger may leave the stick's area; the direction is cut to length 1.
  touch(3, eng::TouchPhase::Moved, {-400, 200});
  EXPECT_EQ(stick->axis(), eng::Vec2(0, 1));
  rec->moves.clear();
  auto before = world.fixedStepCount();
  world.runFor(0.2f, 0.02f);  // the finger stays where it is
  EXPECT_EQ(rec->moves.size(), world.fixedStepCount() - before);
  EXPECT_GE(rec->moves.size(), 10u);
  touch(3, eng::TouchPhase::Ended, {-400, 200});
  world.frame(0.02f);
  EXPECT_EQ(rec->moveEnds, 1);
  EXPECT_FALSE(stick->held());

  // A touch that begins elsewhere does not take the stick.
  touch(4, eng::TouchPhase::Began, {0, 0});
  touch(4, eng::TouchPhase::Moved, {-400, -200});
  EXPECT_FALSE(stick->held());
  noTouches();
}

TEST_F(JoystickTest, ArrowKeysAndWasdDriveItButNotWhileTypingInAnInput) {
  auto& in = world.input();
  in.keysDown = {"w", "d"};
  world.frame(0.02f);
  ASSERT_EQ(rec->moves.size(), 1u);
  EXPECT_NEAR(rec->moves[0].length(), 1.0f, 1e-6);
  EXPECT_NEAR(rec->moves[0].x, std::sqrt(0.5f), 1e-6);
  in.keysDown = {"left"};
  world.frame(0.02f);
  EXPECT_EQ(rec->moves.back(), eng::Vec2(-1, 0));
  in.keysDown.clear();
  world.frame(0.02f);
  EXPECT_EQ(rec->moveEnds, 1);

  auto* o = child("Chat", {0, 300});
  auto* chat = o->addComponent<ui::Input>();
  chat->focus();
  in.keysDown = {"s"};
  world.runFor(0.1f, 0.02f);
  EXPECT_EQ(rec->moves.size(), 2u);
  chat->blur();
  world.frame(0.02f);
  EXPECT_EQ(rec->moves.back(), eng::Vec2(0, -1));
  stick->keyboard = false;
  world.frame(0.02f);
  EXPECT_EQ(rec->moveEnds, 2);
}

}  // namespace
