// Animator: named float, int and bool parameters and a small state machine whose
// timed states are entered when a bool parameter is set and left when they have
// played; behaviours attached to a state hear when it is left.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/object.h"

namespace eng {

class Animator;

// Attached to an animator state (scene data); told when the state is left.
class StateBehaviour {
 public:
  virtual ~StateBehaviour() = default;
  virtual void onStateExit(Animator& animator, const std::string& state) = 0;
};

struct AnimatorState {
  std::string name;
  std::string enterWhenBool;  // the state is entered while this bool is true ("" never)
  float length = 0.5f;        // seconds it plays before it is left
  std::vector<std::shared_ptr<StateBehaviour>> behaviours;
};

// The states of an animator, shared by the objects of one template.
struct AnimatorController {
  std::vector<AnimatorState> states;
};

class Animator : public Component {
 public:
  std::shared_ptr<const AnimatorController> controller;

  void setFloat(const std::string& name, float v) { floats_[name] = v; }
  float getFloat(const std::string& name) const;
  void setInt(const std::string& name, int v) { ints_[name] = v; }
  int getInt(const std::string& name) const;
  void setBool(const std::string& name, bool v) { bools_[name] = v; }
  bool getBool(const std::string& name) const;

  // The timed state playing now, "" when none.
  const std::string& currentState() const { return current_; }

  void onUpdate() override;

 private:
  std::map<std::string, float> floats_;
  std::map<std::string, int> ints_;
  std::map<std::string, bool> bools_;
  std::string current_;
  float stateTime_ = 0;
};

}  // namespace eng
