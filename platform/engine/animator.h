// Animator: named float, int and bool parameters, the states they select, and
// the poses of a rig that the shown state's clip gives.
//
// Two kinds of state:
//   - Timed states (AnimatorController::states) are entered when their bool is
//     set and left when they have played their length; behaviours attached to
//     one hear when it is left. At most one plays at a time.
//   - Loops (AnimatorController::loops) lie under them: the first loop whose
//     conditions all hold is the current one (the last, without conditions, is
//     the default). A loop plays while it is shown, at a rate that a float
//     parameter may give, and starts over when another loop takes its place.
// The shown state is the timed state playing when it has a clip, otherwise the
// current loop. When it changes, the pose cross-fades to the new one over
// AnimatorController::crossFade seconds.
//
// The state machine runs in every program (the game relies on the exit hooks),
// on the frame clock. Poses are worked out only in a world made with
// WorldConfig::poseRigs (a program that draws): after its state step each
// frame the animator then samples the shown clip, blends it with the pose it
// fades from and writes the bones' local rotations and positions. The bones are
// named by the controller and found under the animator's object the first
// time it poses; they should carry drawn parts only, since posing moves them.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/handle.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace eng {

class Animator;

// Attached to an animator state (scene data); told when the state is left.
class StateBehaviour {
 public:
  virtual ~StateBehaviour() = default;
  virtual void onStateExit(Animator& animator, const std::string& state) = 0;
};

// One bone's pose: turned from its rest rotation by Euler angles in degrees,
// moved from its rest position by an offset.
struct BonePose {
  Vec3 rotation{};
  Vec3 offset{};
};
BonePose lerp(const BonePose& a, const BonePose& b, float t);

struct ClipKey {
  float at = 0;  // where in the clip, 0 (start) to 1 (end)
  BonePose pose;
};
struct ClipChannel {
  int bone = 0;               // index into AnimatorController::bones
  std::vector<ClipKey> keys;  // in order of `at`; eased (cosine) from one key to the next
};

// A clip made in code: keyed poses of some bones; the other bones rest.
struct AnimationClip {
  // One play of a loop at rate 1, in seconds, or in what the loop's rate
  // parameter counts per second. A timed state stretches its clip over its length.
  float length = 1;
  bool loop = true;  // false: the last key holds once it is reached
  std::vector<ClipChannel> channels;

  // The poses at a fraction of one play (wrapped for a loop, held at the ends
  // otherwise), one per bone; bones without a channel get the rest pose.
  void sample(float fraction, std::vector<BonePose>& out) const;
};

struct AnimatorState {
  std::string name;
  std::string enterWhenBool;  // the state is entered while this bool is true ("" never)
  float length = 0.5f;        // seconds it plays before it is left
  std::vector<std::shared_ptr<StateBehaviour>> behaviours;
  // What it shows, stretched over its length; none: the current loop shows on.
  std::shared_ptr<const AnimationClip> clip = nullptr;
};

struct AnimatorCondition {
  enum class Test { BoolTrue, BoolFalse, FloatAbove };
  std::string parameter;
  Test test = Test::BoolTrue;
  float threshold = 0;
  bool holds(const Animator& a) const;
};

struct AnimatorLoop {
  std::string name;
  std::vector<AnimatorCondition> when;  // all must hold; none: always
  std::shared_ptr<const AnimationClip> clip;
  std::string rateFloat = "";  // the play advances by this float parameter per second ("": 1)
};

// The states of an animator, shared by the objects of one template.
struct AnimatorController {
  std::vector<AnimatorState> states;
  std::vector<AnimatorLoop> loops;
  std::vector<std::string> bones;  // the bones the clips move, by object name
  float crossFade = 0.15f;         // seconds from one shown state's pose to the next one's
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
  // The current loop, "" before the first step or without loops.
  const std::string& currentLoop() const;
  // The state whose clip is shown: the timed state playing when it has a
  // clip, else the current loop ("" when there is neither).
  const std::string& shownState() const;
  // How far the shown state's pose has taken over from the one before: 0 when
  // it was just shown, 1 once the cross-fade is over.
  float crossFadeWeight() const;
  // Where the shown state's clip is, 0 to 1 of one play.
  float shownFraction() const;

  // The bones' poses of the last posed frame (empty until the animator posed).
  const std::vector<BonePose>& pose() const { return pose_; }

  void onUpdate() override;

 private:
  void stepStates(float dt);
  void stepLoops(float dt);
  void applyPose();
  bool bindBones();

  std::map<std::string, float> floats_;
  std::map<std::string, int> ints_;
  std::map<std::string, bool> bools_;
  std::string current_;
  int currentIndex_ = -1;  // of current_ in the controller's states
  float stateTime_ = 0;
  int loop_ = -1;       // index into the controller's loops
  float loopPlay_ = 0;  // how far the current loop has played, in its clip's length unit
  int shown_ = -1;      // >= 0: a timed state; < -1: loop -2 - shown_; -1: nothing
  float fadeTime_ = 0;  // seconds since the shown state changed
  unsigned shownChanges_ = 0;

  // Posing only.
  struct BoundBone {
    Ref<GameObject> object;
    Vec3 restPosition;
    Quat restRotation;
  };
  std::vector<BoundBone> bones_;
  const AnimatorController* boundTo_ = nullptr;
  bool anyBone_ = false;
  std::vector<BonePose> pose_, from_, target_;
  unsigned posedChanges_ = 0;
};

}  // namespace eng
