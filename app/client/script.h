// Scripted input for tests and demos: what a player would do, at set times of
// the game clock.
//
//   at 2 click SpawnButton        press the button on the object of that name
//   at 3 tap 640 360              a tap at screen pixels
//   from 3 to 8 axis 0 1          hold every on-screen joystick at (x, y)
//   from 8 to 9 key left          hold a key
//   at 10 type hello              type text into the focused input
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
  enum class Kind { Click, Tap, Axis, Key, Type } kind = Kind::Click;
  double from = 0, to = 0;
  std::string name;  // object, key or text
  eng::Vec2 value{};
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
  bool tapPending_ = false;
};

}  // namespace client
