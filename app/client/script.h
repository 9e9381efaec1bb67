// Scripted input for tests and demos: what a player would do, at set times of
// the game clock.
//
//   at 2 click SpawnButton        press the button on the object of that name
//   at 3 tap 640 360              a tap at screen pixels
//   at 3 tap Options/Close        a tap at the centre pixel of the UI object of
//                                 that name (or path from it), wherever it is
//   from 3 to 8 axis 0 1          hold every on-screen joystick at (x, y)
//   from 8 to 9 key left          hold a key (pressed once, as a key press)
//   at 10 type hello              type text into the focused input
//   at 11 wheel 640 360 -1        turn the mouse wheel by steps (y; > 0 away
//                                 from the user) with the pointer at pixels
//
// Commands are separated by ";" or new lines; "#" starts a comment.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/engine.h"

namespace client {

class InputFeed;

struct ScriptStep {
  enum class Kind { Click, Tap, Axis, Key, Type, Wheel } kind = Kind::Click;
  double from = 0, to = 0;
  std::string name;  // object, key or text
  eng::Vec2 value{};
  float steps = 0;  // wheel steps
};

// Parses a script; nullopt with a message naming the bad command.
std::optional<std::vector<ScriptStep>> parseScript(std::string_view text, std::string* error);

class ScriptPlayer {
 public:
  explicit ScriptPlayer(std::vector<ScriptStep> steps)
      : steps_(std::move(steps)), done_(steps_.size(), false) {}
  // Acts for the current game time, before the world's frame: joysticks and
  // buttons of the world, touches and keys through the feed.
  void apply(eng::World& world, InputFeed& feed, double time);
  bool finished() const;

 private:
  std::vector<ScriptStep> steps_;
  std::vector<bool> done_;
  std::vector<bool> holding_ = std::vector<bool>(steps_.size(), false);
  std::vector<eng::Vec2> tapAt_ = std::vector<eng::Vec2>(steps_.size());
  bool tapPending_ = false;
};

}  // namespace client
