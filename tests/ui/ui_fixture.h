// A world with a UI root, handler components that record their calls, and
// helpers that drive touches and keys through eng::InputState as the host does.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/input/joystick.h"
#include "platform/ui/ui.h"

namespace uitest {

// Every handler call, in order, as "<who>:<method>[:<argument>]".
inline std::vector<std::string>& calls() {
  static std::vector<std::string> c;
  return c;
}

class Recorder : public eng::Component {
 public:
  std::string who = "rec";
  std::vector<float> values;
  std::vector<std::string> texts;
  std::vector<eng::Vec2> moves;
  int clicks = 0, moveEnds = 0;
  void Pressed() {
    ++clicks;
    calls().push_back(who + ":Pressed");
  }
  void Value(float v) { values.push_back(v); }
  void Text(const std::string& s) { texts.push_back(s); }
  void Move(eng::Vec2 v) { moves.push_back(v); }
  void MoveEnd() { ++moveEnds; }
  void Throws() { throw std::runtime_error("handler failed"); }
  ENG_METHODS(Recorder, ENG_METHOD(Pressed), ENG_METHOD(Value), ENG_METHOD(Text), ENG_METHOD(Move),
              ENG_METHOD(MoveEnd), ENG_METHOD(Throws))
};

// Another class with a handler of the same name.
class OtherRecorder : public eng::Component {
 public:
  int clicks = 0;
  void Pressed() {
    ++clicks;
    calls().push_back("other:Pressed");
  }
  ENG_METHODS(OtherRecorder, ENG_METHOD(Pressed))
};

class UiTest : public ::testing::Test {
 protected:
  UiTest() : world(eng::WorldConfig{"ui", 0.02f, 1.0f / 3, 11, false}), scope(world) {
    world.setLogSink([this](eng::LogLevel, std::string_view m) { log.emplace_back(m); });
    rootObj = world.createObject("UI Root");
    root = rootObj->addComponent<ui::Root>();
    handlers = world.createObject("Handlers");
    rec = handlers->addComponent<Recorder>();
    calls().clear();
  }

  eng::GameObject* child(const std::string& name, eng::Vec2 pos, eng::GameObject* parent = nullptr) {
    auto* o = world.createObject(name, &(parent ? parent : rootObj)->transform());
    o->transform().setLocalPosition({pos.x, pos.y, 0});
    return o;
  }
  ui::Button* button(const std::string& name, eng::Vec2 pos, eng::Vec2 size,
                     eng::GameObject* parent = nullptr, int depth = 0) {
    auto* o = child(name, pos, parent);
    auto* b = o->addComponent<ui::Button>();
    b->size = size;
    b->depth = depth;
    o->addComponent<ui::TouchArea>()->size = size;
    return b;
  }

  eng::Vec2 screenOf(eng::Vec2 uiPos) { return ui::uiToScreen(*root, uiPos, world.input().screenSize); }
  // One frame with a touch in the given phase at a UI position.
  void touch(int id, eng::TouchPhase phase, eng::Vec2 uiPos) {
    world.input().touches = {eng::Touch{id, screenOf(uiPos), phase}};
    world.frame(1.0f / 60);
  }
  void noTouches() {
    world.input().touches.clear();
    world.frame(1.0f / 60);
  }
  // A tap as the host reports it: began in one frame, ended in the next.
  void tap(eng::Vec2 uiPos, int id = 0) {
    touch(id, eng::TouchPhase::Began, uiPos);
    touch(id, eng::TouchPhase::Ended, uiPos);
    noTouches();
  }
  void drag(eng::Vec2 from, eng::Vec2 to, int steps = 5, int id = 0) {
    touch(id, eng::TouchPhase::Began, from);
    for (int i = 1; i <= steps; ++i)
      touch(id, eng::TouchPhase::Moved, from + (to - from) * (float(i) / steps));
    touch(id, eng::TouchPhase::Ended, to);
    noTouches();
  }
  bool logged(const std::string& part) const {
    for (const auto& l : log)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  eng::World world;
  eng::World::Scope scope;
  std::vector<std::string> log;
  eng::GameObject* rootObj;
  ui::Root* root;
  eng::GameObject* handlers;
  Recorder* rec;
};

}  // namespace uitest
