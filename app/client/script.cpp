/*
 * Turns the text of an input script into timed steps and plays them into the running game. Parsing
 * yields the steps in script order; playback is then called with the game clock again and again
 * and starts a step once its time has come. Progress sits in flags stored at the step's own index,
 * so a hold or tap can begin in one call and end in a later one. Clicks and joystick axes act on
 * world objects directly, while taps, keys, wheel and text go through the input feed.
 */
#include "app/client/script.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "app/client/input_feed.h"
#include "platform/input/joystick.h"
#include "platform/ui/ui.h"

namespace client {

namespace {

// The whole word must be a number: "-1.5" passes, "3s" fails because strtod stops at the "s". The
// empty test is needed because "" also leaves the end pointer on a zero character.
bool number(const std::string& s, double& out) {
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && end && *end == '\0';
}

void findJoysticks(eng::GameObject& obj, std::vector<input::Joystick*>& out) {
  for (auto* j : obj.getComponents<input::Joystick>()) out.push_back(j);
  for (eng::Transform* ch : obj.transform().children()) findJoysticks(ch->gameObject(), out);
}

// The active object of a name, or of a path "Name/Child/..." from it.
eng::GameObject* findObject(eng::World& world, const std::string& path) {
  // For "Options/Close" the world looks up "Options", and "Close" is then searched from its
  // transform. Without a slash, substr(0, npos) is the whole name and the first hit is the answer.
  size_t slash = path.find('/');
  eng::GameObject* first = world.find(path.substr(0, slash));
  if (!first || slash == std::string::npos) return first;
  eng::Transform* t = first->transform().find(path.substr(slash + 1));
  return t && t->gameObject().activeInHierarchy() ? &t->gameObject() : nullptr;
}

// The screen pixel at the centre of a UI object (under its root's fit of the window).
bool centrePixel(eng::World& world, const eng::GameObject& obj, eng::Vec2& out) {
  // The climb starts at the object itself, so a root resolves too. With no root on the way up the
  // result is false and out keeps its old value.
  for (const eng::Transform* t = &obj.transform(); t; t = t->parent()) {
    if (const auto* root = t->gameObject().getComponent<ui::Root>()) {
      out = ui::uiToScreen(*root, ui::uiPosition(obj), world.input().screenSize);
      return true;
    }
  }
  return false;
}

SDL_Scancode scancodeOf(const std::string& name) {
  static const std::pair<const char*, SDL_Scancode> named[] = {
      {"left", SDL_SCANCODE_LEFT},    {"right", SDL_SCANCODE_RIGHT}, {"up", SDL_SCANCODE_UP},
      {"down", SDL_SCANCODE_DOWN},    {"space", SDL_SCANCODE_SPACE}, {"return", SDL_SCANCODE_RETURN},
      {"escape", SDL_SCANCODE_ESCAPE}};
  for (const auto& [n, sc] : named)
    if (name == n) return sc;
  return SDL_GetScancodeFromName(name.c_str());
}

void sendKey(InputFeed& feed, const std::string& name, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  // Apart from the type only the scancode is filled in; the rest of the event is zero, so a
  // handler that reads keysym.sym sees 0.
  e.key.keysym.scancode = scancodeOf(name);
  feed.handle(e);
}

}  // namespace

std::optional<std::vector<ScriptStep>> parseScript(std::string_view text, std::string* error) {
  std::vector<ScriptStep> steps;
  std::string all(text);
  for (char& c : all)
    if (c == '\n') c = ';';
  std::stringstream commands(all);
  std::string command;
  while (std::getline(commands, command, ';')) {
    // Splitting comes first, so a comment ends at the next ";" as well as at the end of its line.
    if (auto hash = command.find('#'); hash != std::string::npos) command.erase(hash);
    std::stringstream in(command);
    std::vector<std::string> w;
    for (std::string word; in >> word;) w.push_back(word);
    if (w.empty()) continue;
    auto fail = [&](const char* why) {
      if (error) *error = "script: " + std::string(why) + " in \"" + command + "\"";
      return std::nullopt;
    };
    ScriptStep s;
    s.kind = ScriptStep::Kind::Click;
    size_t k = 0;
    // k becomes the index of the verb, and the size tests guarantee that w[k] exists. In "at 3 tap
    // 640 360" k is 2 and the five words match k + 3, the form with two numbers.
    if (w[0] == "at" && w.size() >= 3) {
      if (!number(w[1], s.from)) return fail("a time is not a number");
      s.to = s.from;
      k = 2;
    } else if (w[0] == "from" && w.size() >= 5 && w[2] == "to") {
      if (!number(w[1], s.from) || !number(w[3], s.to) || s.to < s.from) return fail("bad time range");
      k = 4;
    } else {
      return fail("a command starts with \"at T\" or \"from T1 to T2\"");
    }
    const std::string& verb = w[k];
    // Joins words with single spaces, so a run of spaces in typed text shrinks to one.
    auto rest = [&](size_t from) {
      std::string r;
      for (size_t i = from; i < w.size(); ++i) r += (i > from ? " " : "") + w[i];
      return r;
    };
    double x = 0, y = 0;
    if (verb == "click" && w.size() == k + 2) {
      s.kind = ScriptStep::Kind::Click;
      s.name = w[k + 1];
    } else if (verb == "tap" && w.size() == k + 3 && number(w[k + 1], x) && number(w[k + 2], y)) {
      s.kind = ScriptStep::Kind::Tap;
      s.value = {static_cast<float>(x), static_cast<float>(y)};
    } else if (verb == "tap" && w.size() == k + 2) {
      s.kind = ScriptStep::Kind::Tap;
      s.name = w[k + 1];
    } else if (verb == "axis" && w.size() == k + 3 && number(w[k + 1], x) && number(w[k + 2], y)) {
      s.kind = ScriptStep::Kind::Axis;
      s.value = {static_cast<float>(x), static_cast<float>(y)};
    } else if (verb == "key" && w.size() == k + 2) {
      s.kind = ScriptStep::Kind::Key;
      s.name = w[k + 1];
    } else if (double n = 0; verb == "wheel" && w.size() == k + 4 && number(w[k + 1], x) &&
                             number(w[k + 2], y) && number(w[k + 3], n)) {
      s.kind = ScriptStep::Kind::Wheel;
      s.value = {static_cast<float>(x), static_cast<float>(y)};
      s.steps = static_cast<float>(n);
    } else if (verb == "type" && w.size() >= k + 2) {
      s.kind = ScriptStep::Kind::Type;
      s.name = rest(k + 1);
    } else {
      return fail("unknown command");
    }
    steps.push_back(std::move(s));
  }
  return steps;
}

bool ScriptPlayer::finished() const {
  for (size_t i = 0; i < steps_.size(); ++i)
    if (!done_[i]) return false;
  return true;
}

void ScriptPlayer::apply(eng::World& world, InputFeed& feed, double time) {
  std::vector<input::Joystick*> sticks;
  bool sticksFound = false;
  // Searches the world at most once per call, and only if an axis step needs it. The pointers are
  // not kept for the next call, when objects may have changed.
  auto joysticks = [&]() -> std::vector<input::Joystick*>& {
    if (!sticksFound) {
      for (eng::GameObject* root : world.roots())
        if (root->activeSelf()) findJoysticks(*root, sticks);
      sticksFound = true;
    }
    return sticks;
  };
  for (size_t i = 0; i < steps_.size(); ++i) {
    const ScriptStep& s = steps_[i];
    // Times rarely match a frame exactly: a step set for 2 acts in the first call at or after 2,
    // say at 2.01.
    if (done_[i] || time < s.from) continue;
    switch (s.kind) {
      case ScriptStep::Kind::Click: {
        // Marked done before the lookup, so a missing button gives one warning and no retry.
        done_[i] = true;
        eng::GameObject* obj = world.find(s.name);
        ui::Button* b = obj ? obj->getComponentInChildren<ui::Button>() : nullptr;
        if (b)
          b->click();
        else
          eng::logWarning(eng::cat("script: no button named ", s.name));
        break;
      }
      case ScriptStep::Kind::Tap:
        // Down now, up on the next frame, where the object was when it went down.
        if (!holding_[i]) {
          tapAt_[i] = s.value;
          if (!s.name.empty()) {
            eng::GameObject* obj = findObject(world, s.name);
            if (!obj || !centrePixel(world, *obj, tapAt_[i])) {
              eng::logWarning(eng::cat("script: no UI object named ", s.name, " to tap"));
              done_[i] = true;
              break;
            }
          }
          feed.touchDown(90, tapAt_[i]);
          holding_[i] = true;
        } else {
          feed.touchUp(90, tapAt_[i]);
          done_[i] = true;
        }
        break;
      case ScriptStep::Kind::Axis:
        // The axis is set anew in each call up to and including s.to. For "from 3 to 8" a call at
        // 8.00 still holds and one at 8.02 centres the sticks, so finished() needs that later call
        // to turn true.
        if (time <= s.to) {
          for (auto* j : joysticks()) j->setAxis(s.value);
          holding_[i] = true;
        } else {
          for (auto* j : joysticks()) j->setAxis({0, 0});
          done_[i] = true;
        }
        break;
      case ScriptStep::Kind::Key:
        if (time <= s.to) {
          if (!holding_[i]) sendKey(feed, s.name, true);
          holding_[i] = true;
        } else {
          sendKey(feed, s.name, false);
          done_[i] = true;
        }
        break;
      case ScriptStep::Kind::Wheel:
        done_[i] = true;
        feed.wheel({0, s.steps}, s.value);
        break;
      case ScriptStep::Kind::Type: {
        // The text reaches whichever input has the focus this frame.
        done_[i] = true;
        feed.setTextFocus(true);
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // snprintf cuts text that is longer than the event's fixed array and always ends it with a
        // zero.
        std::snprintf(e.text.text, sizeof e.text.text, "%s", s.name.c_str());
        feed.handle(e);
        break;
      }
    }
  }
}

}  // namespace client
