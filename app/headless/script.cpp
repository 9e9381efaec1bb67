/*
 * Turns script text into checked steps and plays them against the running game, one after another.
 * ParseScript checks each step against a table of verbs. ScriptRunner::update, called once a
 * frame, runs Impl::begin once for the current step and then polls Impl::done until the step
 * reports its line, fails or runs out of game time. The game objects are looked up afresh on each
 * call, because the player can vanish and come back between frames. Walking steps go through the
 * autopilot and fail at once in a build without it.
 */
#include "app/headless/script.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "core/GameManager.h"
#include "core/ViewManager.h"
#include "lobby/CharacterManager.h"
#include "lobby/ServerManager.h"
#include "match/maze/MazeManager.h"
#include "match/player/ChatText.h"
#include "match/player/JoystickConnecter.h"
#include "match/player/Player_Controller.h"
#include "match/world/Object_Flag.h"
#include "platform/net/net.h"

#if MAZE_HEADLESS_AUTOPILOT
#include "tests/support/autopilot.h"
#endif

namespace headless {

namespace {

enum class Arg { None, Stage, Number, Text };

struct Verb {
  const char* name;
  Arg arg;
};
// A new verb needs a row here and a branch in Impl::done. It needs one in Impl::begin only if it
// acts on the game when it starts.
constexpr Verb kVerbs[] = {
    {"room", Arg::None},    {"maze", Arg::None},       {"spawn", Arg::None},      {"start", Arg::None},
    {"key", Arg::Stage},    {"box", Arg::Stage},       {"enter", Arg::Stage},     {"chat", Arg::Text},
    {"hear", Arg::Text},    {"see-move", Arg::Number}, {"players", Arg::Number},  {"die", Arg::None},
    {"respawn", Arg::None}, {"wait", Arg::Number},     {"race", Arg::None},       {"goal", Arg::None},
    {"flags", Arg::Number}, {"next", Arg::None},       {"invincible", Arg::None},
};

std::string trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  const size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

bool number(const std::string& s, double& out) {
  // strtod consumes nothing from an empty text and leaves end on the terminator, which would pass
  // as a number. Trailing text such as "3x" is refused by the last test.
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return end && *end == '\0';
}

GameManager* gm() {
  return GameManager::GM.get().get();
}

bool mazeBuilt() {
  GameManager* g = gm();
  // A map code counts as complete only once it ends in '#'. A true result also tells the caller
  // that gm() and its MM are set.
  return g && g->MM && !g->MM->mapcode.empty() && g->MM->mapcode.back() == '#';
}

// The player copies under the scene's player holder.
std::vector<Player_Controller*> players() {
  std::vector<Player_Controller*> out;
  // Objects already marked for destruction can still hang under the holder, so they are left out
  // of the count.
  if (eng::GameObject* pm = eng::find("PlayerManager"))
    for (eng::Transform* t : pm->transform().children())
      if (auto* pc = t->gameObject().getComponent<Player_Controller>();
          pc && !t->gameObject().destroyRequested())
        out.push_back(pc);
  return out;
}

// The rank flags standing at the goal, by rank.
std::vector<Object_Flag*> rankFlags() {
  std::vector<Object_Flag*> out;
  GameManager* g = gm();
  if (!g || !g->MM || !g->MM->rankflag) return out;
  for (eng::Transform* t : g->MM->rankflag->transform().children())
    if (auto* f = t->gameObject().getComponent<Object_Flag>(); f && !t->gameObject().destroyRequested())
      out.push_back(f);
  // Stable, so that flags with equal ranks keep the order of the children.
  std::stable_sort(out.begin(), out.end(),
                   [](const Object_Flag* a, const Object_Flag* b) { return a->rank < b->rank; });
  return out;
}

std::string flagName(const Object_Flag& f) {
  return f.TM ? f.TM->text : std::string("?");
}

JoystickConnecter* bridge() {
  eng::GameObject* o = eng::find("JoystickConnecter");
  return o ? o->getComponent<JoystickConnecter>() : nullptr;
}

// A short fingerprint of a map code, so that clients can compare mazes in a log.
std::string fingerprint(const std::string& code) {
  unsigned long long h = 1469598103934665603ull;
  // Unsigned overflow wraps by definition, so the same code gives the same 16 hex digits on every
  // client. Different fingerprints prove different mazes; equal ones only make equal mazes very
  // likely.
  for (unsigned char c : code) h = (h ^ c) * 1099511628211ull;
  char buf[20];
  std::snprintf(buf, sizeof buf, "%016llx", h);
  return buf;
}

}  // namespace

bool ParseScript(const std::string& text, std::vector<Step>& out, std::string* why) {
  // After a refusal, out still holds the steps that came before the bad one.
  out.clear();
  std::string item;
  std::vector<std::string> items;
  for (char c : text) {
    // The split comes before anything else, so a chat text cannot contain ';', and a '#' comment
    // ends at the next ';' too: "# a; maze" still yields the step maze.
    if (c == ';' || c == '\n') {
      items.push_back(item);
      item.clear();
    } else {
      item += c;
    }
  }
  // The last step has no separator after it.
  items.push_back(item);
  for (const std::string& raw : items) {
    const std::string s = trim(raw);
    if (s.empty() || s[0] == '#') continue;
    const size_t space = s.find(' ');
    // "key 3" gives verb "key" and arg "3". Without a space, substr takes the whole text as the
    // verb. Spaces inside a chat text are kept.
    Step step{s.substr(0, space), space == std::string::npos ? "" : trim(s.substr(space + 1))};
    const Verb* verb = nullptr;
    for (const Verb& v : kVerbs)
      if (step.verb == v.name) verb = &v;
    auto bad = [&](const std::string& what) {
      if (why) *why = "step \"" + s + "\": " + what;
      return false;
    };
    if (!verb) return bad("unknown step");
    double n = 0;
    switch (verb->arg) {
      case Arg::None:
        if (!step.arg.empty()) return bad("takes no argument");
        break;
      case Arg::Stage:
        // The range is tested before the cast to int. "2.5" lies in the range but differs from its
        // cast, 2, and is refused.
        if (!number(step.arg, n) || n < 1 || n > 8 || n != static_cast<int>(n))
          return bad("needs a stage 1..8");
        break;
      case Arg::Number:
        if (!number(step.arg, n)) return bad("needs a number");
        break;
      case Arg::Text:
        if (step.arg.empty()) return bad("needs a text");
        break;
    }
    out.push_back(std::move(step));
  }
  return true;
}

struct ScriptRunner::Impl {
  eng::World& world;
  std::vector<Step> steps;
  float timeout;
  size_t index = 0;
  // True from the step's begin() until it is done, so that begin() runs once per step.
  bool begun = false;
  // Game time at which the step began; both the time-out and `wait` count from it.
  double began = 0;
  std::string mazeAtBegin;  // `next`: the maze standing when the step began
  bool respawning = false;  // `race`, `goal`: the player died; a free start follows
  bool invincible = false;  // every local player of this client is made invincible
#if MAZE_HEADLESS_AUTOPILOT
  // Made by the first walking step and reused by later ones. It is built on the world, so the
  // runner has to go before the world does.
  std::unique_ptr<autopilot::Autopilot> pilot;

  // The walk of `race` (and of `goal`) from the stage the player stands in:
  // the stage after the last gate passed.
  void plan(bool toGoal) {
    if (!pilot) pilot = std::make_unique<autopilot::Autopilot>(world);
    pilot->clear();
    GameManager* g = gm();
    // gate counts from 0: with gate 2 the walk starts at index 3, which a script calls stage 4.
    pilot->throughStages(g ? g->gate + 1 : 0);
    if (toGoal) pilot->reachGoal();
  }
#endif

  Impl(eng::World& w, std::vector<Step> s, float t) : world(w), steps(std::move(s)), timeout(t) {}

  // std::endl flushes, so a program reading the output through a pipe sees each line as its step
  // ends.
  void say(const std::string& line) {
    std::cout << line << std::endl;
  }

  // Starts the step; an empty text when it could start.
  std::string begin(const Step& s) {
    GameManager* g = gm();
    if (s.verb == "spawn" || s.verb == "respawn") {
      // begin() is not tried again, so a roster that is missing now fails the script instead of
      // being waited for.
      if (!g || !g->CM) return "no game manager or roster yet";
      if (s.verb == "spawn") {
        g->CM->CharSelect(g->CM->GetCharSlot(1));
        g->EndSButton();
      } else {
        g->StartButtonSave();
      }
    } else if (s.verb == "chat") {
      JoystickConnecter* b = bridge();
      if (!b || !b->PC) return "no player to speak";
      b->ChatSend(s.arg);
    } else if (s.verb == "die") {
      JoystickConnecter* b = bridge();
      if (!b || !b->PC) return "no player to die";
      b->Dead();
    } else if (s.verb == "next") {
      // Without a maze manager this is empty, and the first complete maze then counts as the next
      // one.
      mazeAtBegin = g && g->MM ? g->MM->mapcode : "";
    } else if (s.verb == "race" || s.verb == "goal") {
#if MAZE_HEADLESS_AUTOPILOT
      respawning = false;
      // The first try walks straight to the goal without passing stages. After a death, done()
      // calls plan(true), which puts the remaining stages in front.
      if (s.verb == "goal") {
        if (!pilot) pilot = std::make_unique<autopilot::Autopilot>(world);
        pilot->clear();
        pilot->reachGoal();
      } else {
        plan(false);
      }
#else
      return "this build has no autopilot";
#endif
    } else if (s.verb == "key" || s.verb == "box" || s.verb == "enter") {
#if MAZE_HEADLESS_AUTOPILOT
      if (!pilot) pilot = std::make_unique<autopilot::Autopilot>(world);
      // Scripts count stages from 1 and the autopilot from 0: "key 3" becomes 2. ParseScript has
      // already held the number to 1..8.
      const int stage = std::atoi(s.arg.c_str()) - 1;
      if (s.verb == "key") pilot->takeKey(stage);
      if (s.verb == "box") pilot->openBox(stage);
      if (s.verb == "enter") pilot->enterStage(stage);
#else
      return "this build has no autopilot";
#endif
    }
    return "";
  }

  // True with the step's line once it is done; a failure sets `why`.
  bool done(const Step& s, std::string& line, std::string& why) {
    // Polled each frame until it returns true, so a condition not met yet returns false and leaves
    // why empty. Only text in why ends the script from here.
    GameManager* g = gm();
    Player_Controller* me = g ? g->PlayerTransform.get() : nullptr;
    if (s.verb == "room") {
      if (!net::inRoom() || !ServerManager::SM || !ServerManager::SM->Connected) return false;
      auto room = net::currentRoom();
      line = eng::cat("room ", room ? room->name : "?", " players=", room ? room->playerCount : 0,
                      " master=", net::isMasterClient() ? 1 : 0);
      return true;
    }
    if (s.verb == "maze") {
      if (!mazeBuilt()) return false;
      line = "maze " + fingerprint(g->MM->mapcode);
      return true;
    }
    if (s.verb == "spawn" || s.verb == "respawn") {
      if (!me || !me->Mine || !me->started()) return false;
      line = (s.verb == "spawn" ? "spawned " : "respawned ") + me->PlayerName;
      return true;
    }
    if (s.verb == "start") {
      // mazeBuilt() must stay first: it shows that g is set before g->Wait is read.
      if (!mazeBuilt() || !me || g->Wait) return false;
      line = "start";
      return true;
    }
    if (s.verb == "key" || s.verb == "box" || s.verb == "enter") {
#if MAZE_HEADLESS_AUTOPILOT
      // begin() has made the pilot by now. Failure is asked before idle(), so that a failed walk
      // is not reported as done.
      if (pilot->failed()) {
        why = pilot->failure();
        return false;
      }
      if (!pilot->idle()) return false;
      const eng::Vec3 p = me ? me->transform().position() : eng::Vec3{};
      line = eng::cat(s.verb == "key"   ? "took a key in stage "
                      : s.verb == "box" ? "opened the box of stage "
                                        : "entered stage ",
                      s.arg, " at ", p);
      return true;
#else
      return false;
#endif
    }
    if (s.verb == "race" || s.verb == "goal") {
#if MAZE_HEADLESS_AUTOPILOT
      const bool toGoal = s.verb == "goal";
      if (!me) {
        // Dead and gone: back in at the last gate as soon as the menu is there.
        if (g && ViewManager::VM && ViewManager::VM->Menu && ViewManager::VM->Menu->activeSelf() && g->CM) {
          say(eng::cat("died; starting again after gate ", g->gate + 1));
          g->CM->CharSelect(g->CM->GetCharSlot(1));
          g->EndSButton();
          respawning = true;
        }
        return false;
      }
      // The old walk was planned for the player that died. plan() waits until the new one has
      // started, then clears it and goes on from the last gate passed.
      if (respawning && me->started()) {
        respawning = false;
        plan(toGoal);
      }
      if (pilot->failed()) {
        why = pilot->failure();
        return false;
      }
      if (!pilot->idle()) return false;
      if (toGoal) {
        if (!g->MazeGoal) return false;
        int rank = -1;
        for (Object_Flag* f : rankFlags())
          if (f->id == net::localActor()) rank = f->rank;
        // Ranks count from 0, so -1 can stand for "no flag of ours yet"; the line prints rank 0 as
        // "rank 1".
        if (rank < 0) return false;  // the own flag comes up in the next frame
        line = eng::cat("finished ", me->PlayerName, " rank ", rank + 1, " (",
                        rank == 0 ? "Map/Flag" : "Map/Flag2", ") play time ", static_cast<int>(me->Playtime));
      } else {
        line = eng::cat("through stage 8 at ", me->transform().position(), " play time ",
                        static_cast<int>(me->Playtime));
      }
      return true;
#else
      return false;
#endif
    }
    if (s.verb == "flags") {
      const std::vector<Object_Flag*> fs = rankFlags();
      // N is a minimum: "flags 2" with three flags standing is done and prints all three.
      if (fs.size() < static_cast<size_t>(std::atoi(s.arg.c_str()))) return false;
      line = "flags";
      for (const Object_Flag* f : fs) line += eng::cat(" ", f->rank + 1, ". ", flagName(*f));
      return true;
    }
    if (s.verb == "next") {
      if (!mazeBuilt() || g->MM->mapcode == mazeAtBegin) return false;
      line = "next maze " + fingerprint(g->MM->mapcode);
      return true;
    }
    if (s.verb == "invincible") {
      // Only a switch: update() sets the flag on the player, from the next frame on.
      invincible = true;
      line = "invincible";
      return true;
    }
    // begin() has already sent the text, so this ends in the same frame. It does not show that
    // anyone received it; `hear` on another client does.
    if (s.verb == "chat") {
      line = "said " + s.arg;
      return true;
    }
    if (s.verb == "hear") {
      for (Player_Controller* pc : players())
        if (pc != me && pc->CT && pc->CT->UL && pc->CT->view && pc->CT->UL->text == s.arg) {
          line = "heard " + pc->PlayerName + ": " + s.arg;
          return true;
        }
      return false;
    }
    if (s.verb == "see-move") {
      const float z = std::strtof(s.arg.c_str(), nullptr);
      for (Player_Controller* pc : players())
        if (pc != me && pc->transform().position().z > z) {
          line = eng::cat("saw ", pc->PlayerName, " at ", pc->transform().position());
          return true;
        }
      return false;
    }
    if (s.verb == "players") {
      // Unlike `hear` and `see-move`, this does not leave out the client's own player.
      const size_t n = players().size();
      if (n < static_cast<size_t>(std::atoi(s.arg.c_str()))) return false;
      line = eng::cat("players ", n);
      return true;
    }
    if (s.verb == "die") {
      // Both must hold: the player is gone and the menu is up.
      if (me || !ViewManager::VM || !ViewManager::VM->Menu || !ViewManager::VM->Menu->activeSelf())
        return false;
      line = "back in the menu";
      return true;
    }
    if (s.verb == "wait") {
      // Measured in game time and bound by the step time-out: with a time-out of 60, "wait 90"
      // fails shortly after 60 s.
      if (world.time() - began < std::strtod(s.arg.c_str(), nullptr)) return false;
      line = "waited " + s.arg;
      return true;
    }
    why = "unknown step";
    return false;
  }
};

ScriptRunner::ScriptRunner(eng::World& world, std::vector<Step> steps, float stepTimeout)
    : impl_(std::make_unique<Impl>(world, std::move(steps), stepTimeout)) {
  // update() reads steps[index] without a check, so an empty list has to be finished from the
  // start.
  if (impl_->steps.empty()) {
    finished_ = true;
    impl_->say("script done");
  }
}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares it.
ScriptRunner::~ScriptRunner() = default;

bool ScriptRunner::update() {
  if (finished_) return false;
  Impl& m = *impl_;
  // Repeated each frame because a death can bring a new player object, which needs the flag as
  // well.
  if (m.invincible)
    if (GameManager* g = gm(); g && g->PlayerTransform) g->PlayerTransform->invincibility = true;
  const Step& s = m.steps[m.index];
  std::string why;
  if (!m.begun) {
    m.begun = true;
    m.began = m.world.time();
    why = m.begin(s);
  }
  std::string line;
  // Tried in the same frame as begin(), so a condition that already holds costs one frame. The
  // next step begins with the next call at the earliest.
  if (why.empty() && m.done(s, line, why)) {
    m.say(line);
    m.begun = false;
    if (++m.index == m.steps.size()) {
      finished_ = true;
      m.say("script done");
    }
    return !finished_;
  }
  // Checked after done(), so a step that completes in the frame its time runs out still passes.
  if (why.empty() && m.world.time() - m.began > m.timeout) {
    why = "timed out";
    timedOut_ = true;
  }
  if (!why.empty()) {
    // failed() is read from this text. An example is "step 2 (key 1): timed out".
    failure_ = eng::cat("step ", m.index + 1, " (", s.text(), "): ", why);
    finished_ = true;
    m.say("script failed at " + failure_);
  }
  return !finished_;
}

}  // namespace headless
