// The animator: which state its parameters select, how long a timed state
// plays and when its hook hears of its end, the cross-fade between shown
// states, and the poses it writes only in a world that poses rigs.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"

namespace {

constexpr float kDt = 0.02f;

class ClearsFlash : public eng::StateBehaviour {
 public:
  int exits = 0;
  void onStateExit(eng::Animator& a, const std::string&) override {
    ++exits;
    a.setBool("Flash", false);
  }
};

std::shared_ptr<eng::AnimationClip> clip(float length, bool loop, int bone, std::vector<eng::ClipKey> keys) {
  auto c = std::make_shared<eng::AnimationClip>();
  c->length = length;
  c->loop = loop;
  c->channels.push_back({bone, std::move(keys)});
  return c;
}

// Two bones, A and B under it. "Down" (while "Up" is false) bends A to -90 and
// lowers it; "Walk" (while "Pace" is above 0.5) swings A at the pace; "Still"
// otherwise; the timed "Flash" turns B about z over its 0.4 s.
struct Rig {
  explicit Rig(bool poses) : world(eng::WorldConfig{"animator", kDt, 1.0f / 3, 3, false, poses}) {
    eng::World::Scope s(world);
    auto c = std::make_shared<eng::AnimatorController>();
    c->bones = {"A", "B"};
    c->states.push_back(
        {"Flash", "Flash", 0.4f, {hook}, clip(1, false, 1, {{0, {}}, {0.5f, {{0, 0, 40}}}, {1, {}}})});
    c->states.push_back({"Mark", "Mark", 0.3f, {}});  // no clip: the loop shows on
    c->loops.push_back({"Down",
                        {{"Up", eng::AnimatorCondition::Test::BoolFalse}},
                        clip(0.5f, false, 0, {{0, {{-90, 0, 0}, {0, -0.3f, 0}}}})});
    c->loops.push_back({"Walk",
                        {{"Pace", eng::AnimatorCondition::Test::FloatAbove, 0.5f}},
                        clip(1, true, 0, {{0, {}}, {0.5f, {{60, 0, 0}}}, {1, {}}}),
                        "Pace"});
    c->loops.push_back({"Still", {}, clip(1, true, 0, {{0, {}}})});
    eng::GameObject* root = world.createObject("Figure");
    animator = root->addComponent<eng::Animator>();
    animator->controller = c;
    animator->setBool("Up", true);
    a = world.createObject("A", &root->transform());
    a->transform().setLocalPosition({0, 0.5f, 0});
    b = world.createObject("B", &a->transform());
    frames(1);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.frame(kDt);
  }
  float aPitch() const { return signedAngle(a->transform().localRotation().eulerAngles().x); }
  float bRoll() const { return signedAngle(b->transform().localRotation().eulerAngles().z); }
  static float signedAngle(float degrees) { return degrees > 180 ? degrees - 360 : degrees; }

  std::shared_ptr<ClearsFlash> hook = std::make_shared<ClearsFlash>();
  eng::World world;
  eng::Animator* animator = nullptr;
  eng::GameObject* a = nullptr;
  eng::GameObject* b = nullptr;
};

TEST(Animator, TheFirstLoopWhoseConditionsHoldIsTheCurrentOne) {
  struct Case {
    bool up;
    float pace;
    const char* loop;
  } cases[] = {{true, 0, "Still"},
               {true, 0.5f, "Still"},
               {true, 0.6f, "Walk"},
               {false, 1, "Down"},
               {false, 0, "Down"}};
  Rig r(false);
  for (const Case& c : cases) {
    r.animator->setBool("Up", c.up);
    r.animator->setFloat("Pace", c.pace);
    r.frames(1);
    EXPECT_EQ(r.animator->currentLoop(), c.loop) << "up " << c.up << ", pace " << c.pace;
    EXPECT_EQ(r.animator->shownState(), c.loop);
  }
}

TEST(Animator, ATimedStateShowsItsClipOverItsLengthAndItsHookHearsTheEndOnce) {
  Rig r(false);
  r.animator->setBool("Flash", true);
  r.frames(1);
  EXPECT_EQ(r.animator->currentState(), "Flash");
  EXPECT_EQ(r.animator->shownState(), "Flash") << "over the loop";
  r.frames(10);
  EXPECT_NEAR(r.animator->shownFraction(), 0.5f, 1e-4f) << "0.2 s of its 0.4 s";
  r.animator->setBool("Flash", true);  // set again while it plays: no new play
  float played = 0.2f;
  int frames = 0;
  while (r.animator->getBool("Flash") && frames < 100) {
    EXPECT_EQ(r.animator->shownState(), "Flash");
    r.frames(1);
    played += kDt;
    ++frames;
  }
  EXPECT_NEAR(played, 0.4f, 1.5f * kDt) << "the hook cleared the flag when the state's length had played";
  EXPECT_EQ(r.hook->exits, 1);
  EXPECT_EQ(r.animator->currentState(), "");
  EXPECT_EQ(r.animator->shownState(), "Still");
  r.frames(30);
  EXPECT_EQ(r.hook->exits, 1) << "played once per setting of the flag";

  // A timed state without a clip plays and ends, but the loop stays shown.
  r.animator->setBool("Mark", true);
  r.frames(1);
  EXPECT_EQ(r.animator->currentState(), "Mark");
  EXPECT_EQ(r.animator->shownState(), "Still");
}

TEST(Animator, TheCrossFadeWeightRisesOverTheFadeFromEachChangeOfTheShownState) {
  Rig r(false);
  r.frames(10);
  EXPECT_FLOAT_EQ(r.animator->crossFadeWeight(), 1);
  r.animator->setFloat("Pace", 1);
  const struct {
    int frames;
    float weight;
  } fade[] = {{1, 0}, {1, kDt / 0.15f}, {3, 4 * kDt / 0.15f}, {2, 6 * kDt / 0.15f}, {2, 1}, {5, 1}};
  for (const auto& f : fade) {
    r.frames(f.frames);
    EXPECT_NEAR(r.animator->crossFadeWeight(), f.weight, 1e-4f);
  }
  // A timed state over the loop is a change, and so is its end.
  r.animator->setBool("Flash", true);
  r.frames(1);
  EXPECT_FLOAT_EQ(r.animator->crossFadeWeight(), 0);
  for (int i = 0; i < 100 && r.animator->getBool("Flash"); ++i) r.frames(1);
  EXPECT_EQ(r.animator->shownState(), "Walk");
  EXPECT_FLOAT_EQ(r.animator->crossFadeWeight(), 0);
}

TEST(Animator, ALoopPlaysAtItsRateParameterWhileShownAndStartsOverWhenItBecomesCurrent) {
  Rig r(false);
  r.animator->setFloat("Pace", 2);
  r.frames(5);
  EXPECT_NEAR(r.animator->shownFraction(), 0.2f, 1e-4f) << "0.1 s at 2 plays a second";
  r.animator->setFloat("Pace", 1);
  r.frames(5);
  EXPECT_NEAR(r.animator->shownFraction(), 0.3f, 1e-4f);
  r.animator->setBool("Flash", true);
  r.frames(10);
  EXPECT_NEAR(r.animator->shownFraction(), 0.45f, 1e-4f) << "the flash's own: 0.18 s of 0.4 s";
  r.animator->setBool("Up", false);  // a new loop under the flash
  for (int i = 0; i < 100 && r.animator->getBool("Flash"); ++i) r.frames(1);
  EXPECT_EQ(r.animator->shownState(), "Down");
  EXPECT_NEAR(r.animator->shownFraction(), kDt / 0.5f, 1e-4f) << "it started when the flash ended";
  r.frames(5);
  EXPECT_NEAR(r.animator->shownFraction(), 6 * kDt / 0.5f, 1e-4f);
}

TEST(Animator, AWorldThatDoesNotPoseRigsLeavesTheBonesWhereTheyRest) {
  Rig r(false);
  r.animator->setBool("Up", false);
  r.frames(30);
  EXPECT_EQ(r.animator->shownState(), "Down");
  EXPECT_TRUE(r.animator->pose().empty());
  EXPECT_EQ(r.a->transform().localRotation(), eng::Quat{});
  EXPECT_EQ(r.a->transform().localPosition(), (eng::Vec3{0, 0.5f, 0}));
}

TEST(Animator, APosingWorldWritesTheShownPoseAndFadesIntoItFromThePoseLastDrawn) {
  Rig r(true);
  EXPECT_NEAR(r.aPitch(), 0, 1e-3f);
  r.animator->setBool("Up", false);
  r.frames(1);
  EXPECT_NEAR(r.aPitch(), 0, 1e-3f) << "no snap: the fade starts where the pose was";
  r.frames(4);  // 4 of the fade's 7.5 frames
  const float w = r.animator->crossFadeWeight();
  EXPECT_NEAR(w, 4 * kDt / 0.15f, 1e-4f);
  EXPECT_NEAR(r.aPitch(), -90 * w, 0.05f);
  EXPECT_NEAR(r.a->transform().localPosition().y, 0.5f - 0.3f * w, 1e-4f) << "moved from its rest position";
  // Back before the fade is over: from the halfway pose, not from either end.
  const float halfway = r.aPitch();
  r.animator->setBool("Up", true);
  r.frames(1);
  EXPECT_NEAR(r.aPitch(), halfway, 0.05f);
  r.frames(10);
  EXPECT_NEAR(r.aPitch(), 0, 0.05f);
  EXPECT_NEAR(r.a->transform().localPosition().y, 0.5f, 1e-5f);

  // The flash turns B, which is not A's business, over its length and back.
  r.animator->setBool("Flash", true);
  r.frames(11);  // 0.2 s into it, the fade in done
  EXPECT_NEAR(r.bRoll(), 40, 0.05f);
  r.frames(20);
  EXPECT_NEAR(r.bRoll(), 0, 0.5f);
}

TEST(Animator, ClipsEaseFromKeyToKeyWrapWhenTheyLoopAndHoldTheirEndOtherwise) {
  eng::AnimationClip c;
  c.channels.push_back({0, {{0, {{0, 0, 0}}}, {0.5f, {{60, 0, 0}}}, {1, {{0, 0, 0}}}}});
  std::vector<eng::BonePose> out(2, eng::BonePose{{9, 9, 9}, {9, 9, 9}});
  const struct {
    bool loop;
    float at;
    float pitch;
  } cases[] = {
      {true, 0, 0},      {true, 0.25f, 30}, {true, 0.125f, 60 * (0.5f - 0.5f * std::cos(eng::kPi / 4))},
      {true, 0.5f, 60},  {true, 1.25f, 30}, {true, -0.25f, 30},
      {false, 1.25f, 0}, {false, -1, 0},    {false, 0.75f, 30}};
  for (const auto& k : cases) {
    c.loop = k.loop;
    c.sample(k.at, out);
    EXPECT_NEAR(out[0].rotation.x, k.pitch, 1e-3f) << "loop " << k.loop << " at " << k.at;
    EXPECT_EQ(out[1].rotation, eng::Vec3{}) << "a bone without a channel rests";
  }
}

}  // namespace
