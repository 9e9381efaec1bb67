// The headless client's script: a list of steps that play the game the way a
// person would (buttons by their handlers, the joystick through the autopilot)
// and wait for what a person would see. Each step prints one line when it is
// done; the first step that does not finish in time ends the script.
//
//   room; maze; spawn; start; key 1; box 1; chat hello; wait 2
//
// Steps (stages count from 1):
//   room            wait until this client is in a room
//   maze            wait until the room's maze is built here
//   spawn           pick the first character of the roster and press the free start
//   start           wait until the race runs (the start fence is gone)
//   key N           walk to a key of stage N and take it       (autopilot)
//   box N           walk into stage N's key box and open it    (autopilot)
//   enter N         walk through the tunnel into stage N       (autopilot)
//   chat TEXT       send a chat line
//   hear TEXT       wait until another player's bubble shows TEXT
//   see-move Z      wait until another player stands beyond depth Z
//   players N       wait until N players are in the race here
//   die             die through the scene control; wait for the menu
//   respawn         press the paid respawn; wait for the player
//   wait S          let S seconds pass
//   race            take every key, open every box and pass every tunnel, from
//                   the stage the player stands in through the last box; after a
//                   death it starts again (free start at the last gate) and goes on
//                                                              (autopilot)
//   goal            walk onto the goal (after `race`); prints the finish and rank
//                                                              (autopilot)
//   flags N         wait until N rank flags stand at the goal; prints them by rank
//   next            wait until the race's end wait is over and the next maze is built
//   invincible      the local player (and every later one of this client) carries
//                   the game's invincibility: runs that must not end in a death
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"

namespace headless {

struct Step {
  std::string verb;
  std::string arg;  // the rest of the step's text
  std::string text() const { return arg.empty() ? verb : verb + " " + arg; }
};

// Splits a script at ";" and new lines; empty steps are dropped. False (and
// why) for an unknown step or a missing or malformed argument.
bool ParseScript(const std::string& text, std::vector<Step>& out, std::string* why);

class ScriptRunner {
 public:
  // stepTimeout: seconds of game time a step may take.
  ScriptRunner(eng::World& world, std::vector<Step> steps, float stepTimeout);
  ~ScriptRunner();

  // One frame's worth of work, with the world current; false once finished.
  bool update();
  bool finished() const { return finished_; }
  bool failed() const { return !failure_.empty(); }
  // The step failed for taking longer than its time-out.
  bool timedOut() const { return timedOut_; }
  const std::string& failure() const { return failure_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool finished_ = false;
  bool timedOut_ = false;
  std::string failure_;
};

}  // namespace headless
