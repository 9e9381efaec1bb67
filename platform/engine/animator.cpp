#include "platform/engine/animator.h"

#include "platform/engine/world.h"

namespace eng {

float Animator::getFloat(const std::string& name) const {
  auto it = floats_.find(name);
  return it == floats_.end() ? 0.0f : it->second;
}
int Animator::getInt(const std::string& name) const {
  auto it = ints_.find(name);
  return it == ints_.end() ? 0 : it->second;
}
bool Animator::getBool(const std::string& name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}

void Animator::onUpdate() {
  if (!controller) return;
  if (!current_.empty()) {
    stateTime_ += Time::deltaTime();
    for (const auto& s : controller->states) {
      if (s.name != current_) continue;
      if (stateTime_ >= s.length) {
        std::string left = current_;
        current_.clear();
        for (const auto& b : s.behaviours) b->onStateExit(*this, left);
      }
      break;
    }
    if (!current_.empty()) return;
  }
  for (const auto& s : controller->states) {
    if (!s.enterWhenBool.empty() && getBool(s.enterWhenBool)) {
      current_ = s.name;
      stateTime_ = 0;
      break;
    }
  }
}

}  // namespace eng
