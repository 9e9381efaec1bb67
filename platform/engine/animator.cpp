/*
 * Chooses what a rig shows on each update and poses its bones. A timed state, entered by a bool,
 * runs for its full length; beneath it, conditions select a loop. onUpdate() must step states
 * before loops, because stepLoops() decides between the two and stores the choice in shown_, which
 * applyPose() then reads. shown_ holds a state index from 0 up, -1 for nothing, or -2 minus the
 * loop index. Poses are offsets from the rest pose, and changes are cross-faded.
 */
#include "platform/engine/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/world.h"

namespace eng {

namespace {

// Returned by reference when there is no name to give, so it has to outlive the calls.
const std::string kNone;

}  // namespace

BonePose lerp(const BonePose& a, const BonePose& b, float t) {
  return {lerp(a.rotation, b.rotation, t), lerp(a.offset, b.offset, t)};
}

// The caller sizes out to the number of bones. Channels for bones outside it are skipped, and
// bones without a channel get the default pose.
void AnimationClip::sample(float fraction, std::vector<BonePose>& out) const {
  std::fill(out.begin(), out.end(), BonePose{});
  // A looping clip wraps, so 2.25 samples at 0.25 and 1.0 at 0; any other clip holds its last pose
  // past the end.
  const float f = loop ? fraction - std::floor(fraction) : clamp01(fraction);
  for (const ClipChannel& ch : channels) {
    if (ch.bone < 0 || ch.bone >= static_cast<int>(out.size()) || ch.keys.empty()) continue;
    // Finds the first key at or after f, which relies on the keys being sorted by time.
    const auto next =
        std::find_if(ch.keys.begin(), ch.keys.end(), [f](const ClipKey& k) { return k.at >= f; });
    BonePose& p = out[static_cast<size_t>(ch.bone)];
    if (next == ch.keys.begin()) {
      p = next->pose;
    } else if (next == ch.keys.end()) {
      p = ch.keys.back().pose;
    } else {
      const ClipKey& a = *(next - 1);
      const float span = next->at - a.at;
      const float u = span > 0 ? (f - a.at) / span : 1.0f;
      // The cosine eases in and out of each key. Between keys at 0.2 and 0.6, f = 0.3 gives u =
      // 0.25 and a blend weight of about 0.15.
      p = lerp(a.pose, next->pose, 0.5f - 0.5f * std::cos(u * kPi));
    }
  }
}

// A parameter that was never set reads as false or 0, so BoolFalse holds for it. FloatAbove is
// strict: a value equal to the threshold fails.
bool AnimatorCondition::holds(const Animator& a) const {
  switch (test) {
    case Test::BoolTrue:
      return a.getBool(parameter);
    case Test::BoolFalse:
      return !a.getBool(parameter);
    case Test::FloatAbove:
      return a.getFloat(parameter) > threshold;
  }
  return false;
}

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

const std::string& Animator::currentLoop() const {
  if (!controller || loop_ < 0 || loop_ >= static_cast<int>(controller->loops.size())) return kNone;
  return controller->loops[static_cast<size_t>(loop_)].name;
}

const std::string& Animator::shownState() const {
  if (!controller) return kNone;
  if (shown_ >= 0 && shown_ < static_cast<int>(controller->states.size()))
    return controller->states[static_cast<size_t>(shown_)].name;
  return shown_ < -1 ? currentLoop() : kNone;
}

float Animator::crossFadeWeight() const {
  // Without a fade time the new pose applies in full at once. With a crossFade of 0.2, 0.05
  // seconds after a change gives 0.25.
  if (!controller || controller->crossFade <= 0) return 1;
  return std::min(1.0f, fadeTime_ / controller->crossFade);
}

float Animator::shownFraction() const {
  if (!controller) return 0;
  if (shown_ >= 0 && shown_ < static_cast<int>(controller->states.size())) {
    // Uses the state's length, not the clip's, so the clip is stretched or squeezed to fill the
    // state.
    const float length = controller->states[static_cast<size_t>(shown_)].length;
    return length > 0 ? clamp01(stateTime_ / length) : 1.0f;
  }
  if (shown_ < -1 && loop_ >= 0) {
    const AnimationClip* clip = controller->loops[static_cast<size_t>(loop_)].clip.get();
    if (!clip || clip->length <= 0) return 0;
    const float f = loopPlay_ / clip->length;
    return clip->loop ? f - std::floor(f) : std::min(1.0f, f);
  }
  return 0;
}

void Animator::onUpdate() {
  if (!controller) return;
  const float dt = Time::deltaTime();
  stepStates(dt);
  stepLoops(dt);
  if (world().posesRigs()) applyPose();
}

void Animator::stepStates(float dt) {
  const auto& states = controller->states;
  if (!current_.empty()) {
    stateTime_ += dt;
    // currentIndex_ only caches where current_ sits in the list, so it is checked by name and
    // looked up again when it no longer matches.
    if (currentIndex_ < 0 || currentIndex_ >= static_cast<int>(states.size()) ||
        states[static_cast<size_t>(currentIndex_)].name != current_) {
      currentIndex_ = -1;
      for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == current_) currentIndex_ = static_cast<int>(i);
    }
    if (currentIndex_ >= 0) {
      const AnimatorState& s = states[static_cast<size_t>(currentIndex_)];
      if (stateTime_ >= s.length) {
        // The name is copied because current_ is cleared before the behaviours run. They run
        // before the search below, so a parameter they change already counts when the next state
        // is chosen in this same update.
        std::string left = current_;
        current_.clear();
        currentIndex_ = -1;
        for (const auto& b : s.behaviours) b->onStateExit(*this, left);
      }
    }
    if (!current_.empty()) return;
  }
  // List order is priority: the first state whose bool is set wins. A bool still set enters its
  // state again from time 0.
  for (size_t i = 0; i < states.size(); ++i) {
    const AnimatorState& s = states[i];
    if (!s.enterWhenBool.empty() && getBool(s.enterWhenBool)) {
      current_ = s.name;
      currentIndex_ = static_cast<int>(i);
      stateTime_ = 0;
      break;
    }
  }
}

void Animator::stepLoops(float dt) {
  const auto& loops = controller->loops;
  int next = -1;
  for (size_t i = 0; i < loops.size() && next < 0; ++i) {
    const auto& when = loops[i].when;
    // A loop without conditions matches at any time, so it serves as a fallback and hides the
    // loops listed after it.
    if (std::all_of(when.begin(), when.end(), [this](const AnimatorCondition& c) { return c.holds(*this); }))
      next = static_cast<int>(i);
  }
  if (next != loop_) {
    loop_ = next;
    loopPlay_ = 0;
  }

  // Loop 0 becomes -2 and loop 1 becomes -3, leaving -1 for nothing. A running state without a
  // clip leaves the loop on show.
  int shown = loop_ >= 0 ? -2 - loop_ : -1;
  if (!current_.empty() && currentIndex_ >= 0 && controller->states[static_cast<size_t>(currentIndex_)].clip)
    shown = currentIndex_;
  if (shown != shown_) {
    shown_ = shown;
    fadeTime_ = 0;
    // applyPose() compares this count with its own to notice that a new fade must begin.
    ++shownChanges_;
  } else {
    fadeTime_ += dt;
  }

  // A loop plays only while it is shown: one that became current under a
  // timed state (a death under the flinch) starts when that state ends.
  if (shown_ < -1) {
    const AnimatorLoop& l = loops[static_cast<size_t>(loop_)];
    // A negative rate stops the loop instead of playing it backwards, and a named parameter that
    // was never set reads 0 and holds it still.
    const float rate = l.rateFloat.empty() ? 1.0f : std::max(0.0f, getFloat(l.rateFloat));
    loopPlay_ += dt * rate;
    if (l.clip && l.clip->loop && l.clip->length > 0) loopPlay_ = std::fmod(loopPlay_, l.clip->length);
  }
}

// Looks the bones up once per controller. The rest pose is whatever the transforms hold at that
// moment, and later poses are added to it.
bool Animator::bindBones() {
  if (boundTo_ == controller.get()) return anyBone_;
  boundTo_ = controller.get();
  bones_.clear();
  anyBone_ = false;
  for (const std::string& name : controller->bones) {
    BoundBone b;
    if (Transform* t = transform().findDeep(name)) {
      b.object = &t->gameObject();
      b.restPosition = t->localPosition();
      b.restRotation = t->localRotation();
      anyBone_ = true;
    }
    // A bone that is not found still gets an entry, because clip channels address bones by their
    // position in this list.
    bones_.push_back(b);
  }
  // An empty pose_ makes applyPose() treat the next pose as the first and skip the fade.
  pose_.clear();
  return anyBone_;
}

void Animator::applyPose() {
  if (!bindBones()) return;
  const size_t n = bones_.size();
  target_.resize(n);
  const AnimationClip* clip = nullptr;
  if (shown_ >= 0)
    clip = controller->states[static_cast<size_t>(shown_)].clip.get();
  else if (shown_ < -1)
    clip = controller->loops[static_cast<size_t>(loop_)].clip.get();
  if (clip)
    clip->sample(shownFraction(), target_);
  else
    std::fill(target_.begin(), target_.end(), BonePose{});

  const bool first = pose_.size() != n;
  if (first) {
    // Nothing was shown before: no fade from the rest pose.
    pose_.assign(n, BonePose{});
    from_ = target_;
    posedChanges_ = shownChanges_;
  } else if (posedChanges_ != shownChanges_) {
    // Fade from what was last drawn, which may itself be halfway through a fade.
    from_ = pose_;
    posedChanges_ = shownChanges_;
  }
  const float w = crossFadeWeight();
  for (size_t i = 0; i < n; ++i) {
    const BonePose p = w >= 1 ? target_[i] : lerp(from_[i], target_[i], w);
    // Unchanged bones are not written again. On the first pose pose_ holds only filler, so the
    // comparison is ignored and each bone found is written.
    const bool same = !first && p.rotation == pose_[i].rotation && p.offset == pose_[i].offset;
    pose_[i] = p;
    GameObject* bone = bones_[i].object.get();
    if (same || !bone) continue;
    Transform& t = bone->transform();
    t.setLocalPosition(bones_[i].restPosition + p.offset);
    // The rest rotation stands on the left, so the clip's angles turn the bone within its own rest
    // orientation.
    t.setLocalRotation(bones_[i].restRotation * Quat::euler(p.rotation));
  }
}

}  // namespace eng
