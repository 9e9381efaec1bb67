// The clips of the character rig, made in code, and the animator controllers
// that play them: the player's and the roster card's.
#include <initializer_list>
#include <memory>

#include "match/player/AnimatorHooks.h"
#include "match/player/Player_Animation.h"
#include "platform/engine/engine.h"
#include "scene/character_rig.h"
#include "scene/scene.h"

namespace scene {

namespace {

using eng::AnimationClip;
using eng::AnimatorCondition;
using eng::Vec3;
using namespace rig;

struct Key {
  float at;
  Vec3 rotation;
  Vec3 offset{};
};

void channel(AnimationClip& clip, Bone bone, std::initializer_list<Key> keys) {
  eng::ClipChannel& c = clip.channels.emplace_back();
  c.bone = bone;
  for (const Key& k : keys) c.keys.push_back({k.at, {k.rotation, k.offset}});
}

// Standing: a slight bob of the hips with the knees giving, a breath in the
// chest, the arms hanging a little out.
std::shared_ptr<const AnimationClip> idleClip() {
  auto c = std::make_shared<AnimationClip>();
  c->length = 2.4f;
  channel(*c, kHips, {{0, {}}, {0.5f, {}, {0, -0.008f, 0}}, {1, {}}});
  channel(*c, kLHip, {{0, {}}, {0.5f, {-3, 0, 0}}, {1, {}}});
  channel(*c, kRHip, {{0, {}}, {0.5f, {-3, 0, 0}}, {1, {}}});
  channel(*c, kLKnee, {{0, {}}, {0.5f, {6, 0, 0}}, {1, {}}});
  channel(*c, kRKnee, {{0, {}}, {0.5f, {6, 0, 0}}, {1, {}}});
  channel(*c, kChest, {{0, {}}, {0.5f, {-2, 0, 0}}, {1, {}}});
  channel(*c, kHead, {{0, {}}, {0.5f, {2, 0, 0}}, {1, {}}});
  channel(*c, kLShoulder, {{0, {0, 0, -4}}, {0.5f, {0, 0, -7}}, {1, {0, 0, -4}}});
  channel(*c, kRShoulder, {{0, {0, 0, 4}}, {0.5f, {0, 0, 7}}, {1, {0, 0, 4}}});
  return c;
}

// One stride of each leg. The play advances with the figure's speed in its
// own heights per second, so the length is the ground one cycle covers: the
// feet keep about the pace of the ground. At 0 the left leg is forward and the
// left arm back; the hips dip at each footfall and twist against the chest.
std::shared_ptr<const AnimationClip> runClip() {
  auto c = std::make_shared<AnimationClip>();
  c->length = Player_Animation::kStride;
  channel(*c, kLHip, {{0, {-35, 0, 0}}, {0.5f, {35, 0, 0}}, {1, {-35, 0, 0}}});
  channel(*c, kRHip, {{0, {35, 0, 0}}, {0.5f, {-35, 0, 0}}, {1, {35, 0, 0}}});
  channel(*c, kLKnee,
          {{0, {10, 0, 0}}, {0.25f, {15, 0, 0}}, {0.5f, {20, 0, 0}}, {0.75f, {80, 0, 0}}, {1, {10, 0, 0}}});
  channel(*c, kRKnee,
          {{0, {20, 0, 0}}, {0.25f, {80, 0, 0}}, {0.5f, {10, 0, 0}}, {0.75f, {15, 0, 0}}, {1, {20, 0, 0}}});
  channel(*c, kLShoulder, {{0, {40, 0, -5}}, {0.5f, {-40, 0, -5}}, {1, {40, 0, -5}}});
  channel(*c, kRShoulder, {{0, {-40, 0, 5}}, {0.5f, {40, 0, 5}}, {1, {-40, 0, 5}}});
  channel(*c, kLElbow, {{0, {-50, 0, 0}}, {0.5f, {-80, 0, 0}}, {1, {-50, 0, 0}}});
  channel(*c, kRElbow, {{0, {-80, 0, 0}}, {0.5f, {-50, 0, 0}}, {1, {-80, 0, 0}}});
  channel(*c, kSpine, {{0, {10, 0, 0}}});
  channel(*c, kHips,
          {{0, {0, -6, 0}},
           {0.25f, {0, 0, 0}, {0, 0.025f, 0}},
           {0.5f, {0, 6, 0}},
           {0.75f, {0, 0, 0}, {0, 0.025f, 0}},
           {1, {0, -6, 0}}});
  channel(*c, kChest, {{0, {0, 8, 0}}, {0.5f, {0, -8, 0}}, {1, {0, 8, 0}}});
  return c;
}

// Tucked legs and the arms out, held while the jump rises.
std::shared_ptr<const AnimationClip> jumpClip() {
  auto c = std::make_shared<AnimationClip>();
  c->length = 0.2f;
  c->loop = false;
  channel(*c, kLHip, {{0, {-60, 0, 0}}});
  channel(*c, kRHip, {{0, {-60, 0, 0}}});
  channel(*c, kLKnee, {{0, {100, 0, 0}}});
  channel(*c, kRKnee, {{0, {100, 0, 0}}});
  channel(*c, kLShoulder, {{0, {0, 0, -50}}});
  channel(*c, kRShoulder, {{0, {0, 0, 50}}});
  channel(*c, kLElbow, {{0, {-30, 0, 0}}});
  channel(*c, kRElbow, {{0, {-30, 0, 0}}});
  channel(*c, kSpine, {{0, {10, 0, 0}}});
  return c;
}

// The flinch, stretched over the hit state: the body snaps back and crouches,
// the arms come up, and all of it is back at rest when the state ends.
std::shared_ptr<const AnimationClip> hitClip() {
  auto c = std::make_shared<AnimationClip>();
  c->loop = false;
  const float peak = 0.25f;
  channel(*c, kSpine, {{0, {}}, {peak, {-18, 0, 0}}, {1, {}}});
  channel(*c, kChest, {{0, {}}, {peak, {-10, 0, 0}}, {1, {}}});
  channel(*c, kHead, {{0, {}}, {peak, {-20, 0, 0}}, {1, {}}});
  channel(*c, kLShoulder, {{0, {}}, {peak, {-50, 0, -15}}, {1, {}}});
  channel(*c, kRShoulder, {{0, {}}, {peak, {-50, 0, 15}}, {1, {}}});
  channel(*c, kLElbow, {{0, {}}, {peak, {-70, 0, 0}}, {1, {}}});
  channel(*c, kRElbow, {{0, {}}, {peak, {-70, 0, 0}}, {1, {}}});
  channel(*c, kHips, {{0, {}}, {peak, {}, {0, -0.03f, 0}}, {1, {}}});
  channel(*c, kLHip, {{0, {}}, {peak, {-10, 0, 0}}, {1, {}}});
  channel(*c, kRHip, {{0, {}}, {peak, {-10, 0, 0}}, {1, {}}});
  channel(*c, kLKnee, {{0, {}}, {peak, {20, 0, 0}}, {1, {}}});
  channel(*c, kRKnee, {{0, {}}, {peak, {20, 0, 0}}, {1, {}}});
  return c;
}

// The knees give, the figure falls on its back, settles and lies still.
std::shared_ptr<const AnimationClip> deathClip() {
  auto c = std::make_shared<AnimationClip>();
  c->length = 0.8f;
  c->loop = false;
  const Vec3 down{0, -0.38f, -0.05f};  // the hips' drop to lie on the ground
  channel(*c, kHips,
          {{0, {}},
           {0.3f, {-20, 0, 0}, {0, -0.1f, 0}},
           {0.6f, {-95, 0, 0}, down},
           {0.8f, {-86, 0, 0}, down + Vec3{0, 0.01f, 0}},
           {1, {-90, 0, 0}, down}});
  channel(*c, kLHip, {{0, {}}, {0.3f, {-30, 0, 0}}, {0.6f, {0, 0, -8}}, {1, {0, 0, -8}}});
  channel(*c, kRHip, {{0, {}}, {0.3f, {-30, 0, 0}}, {0.6f, {0, 0, 8}}, {1, {0, 0, 8}}});
  channel(*c, kLKnee, {{0, {}}, {0.3f, {50, 0, 0}}, {0.6f, {5, 0, 0}}, {1, {5, 0, 0}}});
  channel(*c, kRKnee, {{0, {}}, {0.3f, {50, 0, 0}}, {0.6f, {5, 0, 0}}, {1, {5, 0, 0}}});
  channel(*c, kLShoulder, {{0, {}}, {0.6f, {0, 0, -70}}, {1, {0, 0, -75}}});
  channel(*c, kRShoulder, {{0, {}}, {0.6f, {0, 0, 70}}, {1, {0, 0, 75}}});
  channel(*c, kLElbow, {{0, {}}, {0.6f, {-20, 0, 0}}, {1, {-20, 0, 0}}});
  channel(*c, kRElbow, {{0, {}}, {0.6f, {-20, 0, 0}}, {1, {-20, 0, 0}}});
  channel(*c, kHead, {{0, {}}, {0.6f, {15, 0, 0}}, {1, {10, 0, 0}}});
  return c;
}

void rigBones(eng::AnimatorController& c) {
  c.bones.assign(std::begin(kBoneNames), std::end(kBoneNames));
}

AnimatorCondition isTrue(const char* p) {
  return {p, AnimatorCondition::Test::BoolTrue};
}
AnimatorCondition isFalse(const char* p) {
  return {p, AnimatorCondition::Test::BoolFalse};
}
AnimatorCondition above(const char* p, float threshold) {
  return {p, AnimatorCondition::Test::FloatAbove, threshold};
}

}  // namespace

std::shared_ptr<const eng::AnimatorController> playerAnimations() {
  static const auto controller = [] {
    auto c = std::make_shared<eng::AnimatorController>();
    rigBones(*c);
    c->crossFade = 0.1f;  // so the flinch is in full by its peak
    // The hit plays its flinch over its 0.4 s; its hook clears "Hit" when it ends.
    c->states.push_back({"Hit", "Hit", 0.4f, {std::make_shared<AnimateHasExit>()}, hitClip()});
    c->loops.push_back({"Death", {isFalse("Alive")}, deathClip()});
    c->loops.push_back({"Jump", {isTrue("Jump")}, jumpClip()});
    c->loops.push_back(
        {"Run",
         {above("Speed", 0.5f), above(Player_Animation::kMoveSpeed, Player_Animation::kMinRunSpeed)},
         runClip(),
         Player_Animation::kMoveSpeed});
    c->loops.push_back({"Idle", {}, idleClip()});
    return c;
  }();
  return controller;
}

std::shared_ptr<const eng::AnimatorController> cardAnimations() {
  static const auto controller = [] {
    auto c = std::make_shared<eng::AnimatorController>();
    rigBones(*c);
    // The selection state shows no clip of its own: the model stays in its idle.
    c->states.push_back({"Select", "Select", 0.4f, {std::make_shared<Ani_select>()}});
    c->loops.push_back({"Idle", {}, idleClip()});
    return c;
  }();
  return controller;
}

}  // namespace scene
