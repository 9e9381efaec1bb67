// SDL input into eng::InputState, and the scripted input of tests.
#include <gtest/gtest.h>

#include "app/client/input_feed.h"
#include "app/client/script.h"

namespace {

// The phases in the order of the touches, so comparing with a one-element vector also checks that
// there is exactly one touch.
std::vector<eng::TouchPhase> phases(const eng::InputState& in) {
  std::vector<eng::TouchPhase> out;
  for (const auto& t : in.touches) out.push_back(t.phase);
  return out;
}

// Each apply() stands for one frame. The same finger goes through Began, Stationary, Moved and
// Ended, and the frame after Ended must no longer list it.
TEST(InputFeed, TouchIsReportedBeganThenHeldThenEndedOnce) {
  client::InputFeed feed;
  eng::InputState in;
  using P = eng::TouchPhase;
  feed.touchDown(0, {10, 10});
  feed.apply(in, {1280, 720}, 1);
  EXPECT_EQ(phases(in), std::vector<P>{P::Began});
  feed.apply(in, {1280, 720}, 1);
  EXPECT_EQ(phases(in), std::vector<P>{P::Stationary});
  feed.touchMove(0, {20, 10});
  feed.apply(in, {1280, 720}, 1);
  EXPECT_EQ(phases(in), std::vector<P>{P::Moved});
  EXPECT_FLOAT_EQ(in.touches[0].position.x, 20);
  feed.touchUp(0, {25, 10});
  feed.apply(in, {1280, 720}, 1);
  EXPECT_EQ(phases(in), std::vector<P>{P::Ended});
  feed.apply(in, {1280, 720}, 1);
  EXPECT_TRUE(in.touches.empty());
}

// Both events arrive before the first apply(). If the feed kept only the latest state, the tap
// would vanish, so the release has to wait for the second frame.
TEST(InputFeed, TapShorterThanAFrameIsStillSeenDownAndUp) {
  client::InputFeed feed;
  eng::InputState in;
  feed.touchDown(0, {5, 5});
  feed.touchUp(0, {5, 5});
  feed.apply(in, {1280, 720}, 1);
  EXPECT_EQ(phases(in), std::vector<eng::TouchPhase>{eng::TouchPhase::Began});
  feed.apply(in, {1280, 720}, 1);
  EXPECT_EQ(phases(in), std::vector<eng::TouchPhase>{eng::TouchPhase::Ended});
}

TEST(InputFeed, MouseCountsAsTouchZeroInPixels) {
  client::InputFeed feed;
  eng::InputState in;
  // The scale of 2 is given before the event as well as after it, so the result is the same
  // whether the feed converts positions in handle() or in apply().
  feed.apply(in, {2560, 1440}, 2);  // a window drawn at twice its size
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 100;
  e.button.y = 50;
  feed.handle(e);
  feed.apply(in, {2560, 1440}, 2);
  // An assertion, not an expectation: the lines below index the first touch.
  ASSERT_EQ(in.touches.size(), 1u);
  EXPECT_EQ(in.touches[0].id, 0);
  // The event's 100, 50 becomes 200, 100 at the scale of 2.
  EXPECT_FLOAT_EQ(in.touches[0].position.x, 200);
  EXPECT_FLOAT_EQ(in.touches[0].position.y, 100);
}

// Both W and the up arrow are pressed and never released. Once a field takes the focus, the held
// letter must stop counting as down, while the arrow, which types nothing, still steers.
TEST(InputFeed, LettersTypedIntoAFocusedInputDoNotSteer) {
  client::InputFeed feed;
  eng::InputState in;
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = SDL_SCANCODE_W;
  feed.handle(e);
  e.key.keysym.scancode = SDL_SCANCODE_UP;
  feed.handle(e);
  feed.apply(in, {1280, 720}, 1);
  EXPECT_TRUE(in.keyDown("w"));
  EXPECT_TRUE(in.keyDown("up"));

  feed.setTextFocus(true);
  SDL_Event t{};
  // SDL reports typed text as an event apart from the key press, and textTyped is filled from this
  // one.
  t.type = SDL_TEXTINPUT;
  std::snprintf(t.text.text, sizeof t.text.text, "%s", "w");
  feed.handle(t);
  feed.apply(in, {1280, 720}, 1);
  EXPECT_FALSE(in.keyDown("w"));
  EXPECT_TRUE(in.keyDown("up"));
  EXPECT_EQ(in.textTyped, "w");
  feed.setTextFocus(false);
}

TEST(InputFeed, EveryKeyPressCountsOnceWithItsRepeatsAndTheWheelAddsUpAtThePointer) {
  client::InputFeed feed;
  eng::InputState in;
  auto key = [&](SDL_Scancode sc, bool repeat) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = sc;
    e.key.repeat = repeat;
    feed.handle(e);
  };
  key(SDL_SCANCODE_DOWN, false);
  key(SDL_SCANCODE_DOWN, true);  // held down: the system repeats it
  key(SDL_SCANCODE_ESCAPE, false);
  feed.apply(in, {1280, 720}, 1);
  // One press and one repeat make 2.
  EXPECT_EQ(in.keyPresses("down"), 2);
  EXPECT_EQ(in.keyPresses("escape"), 1);
  EXPECT_TRUE(in.keyDown("down"));
  feed.apply(in, {1280, 720}, 1);
  EXPECT_TRUE(in.keysPressed.empty()) << "a press is reported in one frame";
  EXPECT_TRUE(in.keyDown("down")) << "while it is held";

  // While a field has the focus its letters are typing, not presses.
  feed.setTextFocus(true);
  // S is pressed for the first time here, so a count of 0 can only come from the focus. The arrow
  // pressed beside it is still counted.
  key(SDL_SCANCODE_S, false);
  key(SDL_SCANCODE_UP, false);
  feed.apply(in, {1280, 720}, 1);
  EXPECT_EQ(in.keyPresses("s"), 0);
  EXPECT_EQ(in.keyPresses("up"), 1);
  feed.setTextFocus(false);

  feed.apply(in, {2560, 1440}, 2);  // a window drawn at twice its size
  SDL_Event m{};
  m.type = SDL_MOUSEMOTION;
  m.motion.x = 300;
  m.motion.y = 200;
  feed.handle(m);
  SDL_Event w{};
  w.type = SDL_MOUSEWHEEL;
  // Two wheel events fall in one frame: -1 as it is, and -0.5 with its sign turned because the
  // direction is flipped, so the sum is -1 + 0.5 = -0.5.
  w.wheel.preciseY = -1;
  feed.handle(w);
  w.wheel.preciseY = -0.5f;
  w.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;  // "natural" scrolling reports it reversed
  feed.handle(w);
  feed.apply(in, {2560, 1440}, 2);
  EXPECT_FLOAT_EQ(in.wheel.y, -0.5f);
  ASSERT_TRUE(in.hasPointer);
  // The pointer is scaled like a touch: 300, 200 becomes 600, 400.
  EXPECT_FLOAT_EQ(in.pointer.x, 600);
  EXPECT_FLOAT_EQ(in.pointer.y, 400);
  // Nothing new came in, so the wheel must read 0 again; a sum carried over would keep scrolling.
  feed.apply(in, {2560, 1440}, 2);
  EXPECT_FLOAT_EQ(in.wheel.y, 0);
  SDL_Event leave{};
  leave.type = SDL_WINDOWEVENT;
  leave.window.event = SDL_WINDOWEVENT_LEAVE;
  // When the mouse leaves the window there is no pointer position to report, though no motion
  // event says so.
  feed.handle(leave);
  feed.apply(in, {2560, 1440}, 2);
  EXPECT_FALSE(in.hasPointer);
}

TEST(Script, CommandsParseAndMistakesAreNamed) {
  std::string err;
  // Semicolons and line breaks both separate commands, and the comment line yields no step, which
  // leaves five. The typed text keeps its inner space, and the tap's name its slash.
  auto steps = client::parseScript(
      "at 1 click SpawnButton; from 2 to 5 axis 0 1\n# comment\nat 6 type hello there; "
      "at 7 tap Options/Close; at 8 wheel 640 300 -2",
      &err);
  ASSERT_TRUE(steps) << err;
  ASSERT_EQ(steps->size(), 5u);
  EXPECT_EQ((*steps)[0].kind, client::ScriptStep::Kind::Click);
  EXPECT_EQ((*steps)[0].name, "SpawnButton");
  EXPECT_EQ((*steps)[1].kind, client::ScriptStep::Kind::Axis);
  EXPECT_DOUBLE_EQ((*steps)[1].to, 5);
  EXPECT_FLOAT_EQ((*steps)[1].value.y, 1);
  EXPECT_EQ((*steps)[2].name, "hello there");
  EXPECT_EQ((*steps)[3].kind, client::ScriptStep::Kind::Tap);
  EXPECT_EQ((*steps)[3].name, "Options/Close");
  EXPECT_EQ((*steps)[4].kind, client::ScriptStep::Kind::Wheel);
  EXPECT_FLOAT_EQ((*steps)[4].value.x, 640);
  EXPECT_FLOAT_EQ((*steps)[4].steps, -2);

  // In turn: no time, a time that is not a number, a range that ends before it starts, an unknown
  // command, an axis with one value, and a wheel without its steps.
  for (const char* bad : {"click X", "at x click X", "from 5 to 2 axis 0 1", "at 1 fly away", "at 1 axis 0",
                          "at 1 wheel 3 4"}) {
    err.clear();
    EXPECT_FALSE(client::parseScript(bad, &err)) << bad;
    // The message must quote the whole faulty command, so that a script's writer can find it among
    // the others.
    EXPECT_NE(err.find(bad), std::string::npos) << err;
  }
}

}  // namespace
