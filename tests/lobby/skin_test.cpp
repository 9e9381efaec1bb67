// The skin builder and the part templates it dresses the rig with.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "lobby/CharacterManager.h"
#include "lobby/Skinparts.h"
#include "platform/engine/engine.h"
#include "scene/scene.h"

namespace {

using CM = CharacterManager;

// Each test gets a fresh world with one model whose rig comes from scene::buildSkinRig. Tests call
// setSkin and then read the anchors' children by name, since a part is named after its index; the
// logged list tells whether the builder complained.
class SkinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene::registerLobbyData();
    world.setLogSink([this](eng::LogLevel l, std::string_view m) {
      if (l >= eng::LogLevel::Warning) logged.emplace_back(m);
    });
    model = world.createObject("Model");
    sp = scene::buildSkinRig(*model);
  }
  // The name of the one part under an anchor ("" when there is not exactly one).
  static std::string partUnder(const eng::Ref<eng::GameObject>& anchor) {
    const auto& t = anchor->transform();
    return t.childCount() == 1 ? t.child(0)->gameObject().name() : "";
  }
  std::vector<eng::Ref<eng::GameObject>> anchors() const {
    // The nine indices of setSkin feed these sixteen anchors: body dresses Spine and LowerSpine,
    // arm both shoulders and elbows, leg both hips and knees.
    return {sp->Head,      sp->Hair,   sp->HeadAccesories, sp->RShoulder, sp->RElbow, sp->RWeapon,
            sp->LShoulder, sp->LElbow, sp->LShield,        sp->Chest,     sp->Spine,  sp->LowerSpine,
            sp->RHip,      sp->RKnee,  sp->LHip,           sp->LKnee};
  }

  eng::World world{eng::WorldConfig{"skin", 0.02f, 1.0f / 3, 5, false}};
  eng::World::Scope scope{world};
  std::vector<std::string> logged;
  eng::GameObject* model = nullptr;
  Skinparts* sp = nullptr;
};

TEST_F(SkinTest, IndicesAboveTheCountAreClampedAndThePlaceholderIsKept) {
  // In order: head, hair, accessory, chest, body, arm, leg, weapon, shield. 9999 names a
  // placeholder part and passes through where one exists; the other indices past the end drop to
  // the last one, so hair 200 becomes 103 and leg 86 becomes 85.
  sp->setSkin(9999, 200, 31, 97, 9999, 9999, 86, 40, 15);
  EXPECT_EQ(partUnder(sp->Head), "9999");
  EXPECT_EQ(partUnder(sp->Hair), "103");
  EXPECT_EQ(partUnder(sp->HeadAccesories), "30");
  EXPECT_EQ(partUnder(sp->Chest), "96");
  EXPECT_EQ(partUnder(sp->Spine), "9999");
  EXPECT_EQ(partUnder(sp->LowerSpine), "9999");
  EXPECT_EQ(partUnder(sp->LShoulder), "9999");
  EXPECT_EQ(partUnder(sp->RElbow), "9999");
  EXPECT_EQ(partUnder(sp->LHip), "85");
  EXPECT_EQ(partUnder(sp->RKnee), "85");
  EXPECT_EQ(partUnder(sp->RWeapon), "39");
  EXPECT_EQ(partUnder(sp->LShield), "14");
  EXPECT_TRUE(logged.empty());
}

TEST_F(SkinTest, RebuildingLeavesExactlyOnePartUnderEachAnchor) {
  sp->setSkin(1, 2, 3, 4, 5, 6, 7, 8, 9);
  // This record leaves out weapon and shield, yet their anchors must still hold one part each.
  sp->setSkin(R"({"head":27,"hair":0,"acc":18,"chest":51,"body":54,"arm":48,"leg":51})");
  // Checked before a frame runs: old parts have to leave their anchor during setSkin, even though
  // their destruction is finished only at the end of the frame.
  for (const auto& a : anchors()) EXPECT_EQ(a->transform().childCount(), 1) << a->name();
  EXPECT_EQ(partUnder(sp->Head), "27");
  EXPECT_EQ(partUnder(sp->RShoulder), "48");
  EXPECT_EQ(partUnder(sp->LKnee), "51");
  // Flushes the parts replaced above, so the count taken next is that of a settled rig and is not
  // raised by objects awaiting destruction.
  world.frame(0.02f);
  size_t objects = world.objectCount();
  sp->setSkin(3, 3, 3, 3, 3, 3, 3, 3, 3);
  world.frame(0.02f);
  EXPECT_EQ(world.objectCount(), objects) << "the old parts are gone once the frame ends";
  for (const auto& a : anchors()) EXPECT_EQ(partUnder(a), "3") << a->name();
}

TEST_F(SkinTest, RightLimbsAreTheLeftModelsMirrored) {
  sp->setSkin(0, 0, 0, 0, 0, 10, 10, 1, 1);
  // Mirroring is a scale of -1 on x alone. The weapon hangs on the right side too but keeps its
  // scale of 1, as the next loop checks.
  for (const auto& a : {sp->RShoulder, sp->RElbow, sp->RHip, sp->RKnee}) {
    eng::Vec3 s = a->transform().child(0)->localScale();
    EXPECT_EQ(s.x, -1.0f) << a->name();
    EXPECT_EQ(s.y, 1.0f);
    EXPECT_EQ(s.z, 1.0f);
  }
  for (const auto& a : {sp->LShoulder, sp->LElbow, sp->LHip, sp->LKnee, sp->Head, sp->RWeapon, sp->LShield}) {
    EXPECT_EQ(a->transform().child(0)->localScale().x, 1.0f) << a->name();
  }
  // Every part sits at its anchor, unturned.
  for (const auto& a : anchors()) {
    const auto* part = a->transform().child(0);
    EXPECT_TRUE(eng::nearlyEqual(part->localPosition(), {0, 0, 0})) << a->name();
    EXPECT_TRUE(eng::nearlyEqual(part->localEulerAngles(), {0, 0, 0})) << a->name();
  }
}

TEST_F(SkinTest, BadIndicesAndRecordsFromAnotherClientShowDefaultParts) {
  struct Case {
    const char* what;
    std::string json;
    const char* head;
    const char* hair;
  };
  // One field of the wrong type spoils the whole record: in the last case hair 1 is valid, yet
  // hair falls back to 0 along with the head. Hair 9999 also gives 0 instead of clamping to 103,
  // while the valid head 5 beside it is kept.
  const Case cases[] = {
      {"negative indices", R"({"head":-3,"hair":-2147483648})", "0", "0"},
      {"no placeholder for hair", R"({"head":5,"hair":9999})", "5", "0"},
      {"not a record", "{\"head\":", "0", "0"},
      {"wrong types", R"({"head":"27","hair":1})", "0", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    logged.clear();
    sp->setSkin(c.json);
    EXPECT_EQ(partUnder(sp->Head), c.head);
    EXPECT_EQ(partUnder(sp->Hair), c.hair);
    for (const auto& a : anchors()) EXPECT_EQ(a->transform().childCount(), 1) << a->name();
    EXPECT_FALSE(logged.empty());
  }
}

TEST_F(SkinTest, AModelWithoutSomeAnchorsIsDressedWhereItCanBe) {
  auto* bare = world.createObject("Bare")->addComponent<Skinparts>();
  // The other anchor references stay unset; setSkin has to pass over them with a warning and still
  // dress the head.
  bare->Head = world.createObject("HeadOnly", &bare->transform());
  bare->setSkin(4, 4, 4, 4, 4, 4, 4, 4, 4);
  EXPECT_EQ(partUnder(bare->Head), "4");
  EXPECT_FALSE(logged.empty());
}

// The part's look: every mesh's shape, placement, size and colour.
using Look =
    std::vector<std::tuple<int, float, float, float, float, float, float, float, float, float, float>>;
Look lookOf(const eng::GameObject& part) {
  Look look;
  for (const auto* m : part.getComponentsInChildren<eng::MeshRenderer>(true))
    look.emplace_back(static_cast<int>(m->shape), m->offset.x, m->offset.y, m->offset.z, m->size.x, m->size.y,
                      m->size.z, m->color.r, m->color.g, m->color.b, m->rotation.x + m->rotation.y * 7);
  return look;
}

TEST_F(SkinTest, EveryIndexTheRosterCanHoldHasItsOwnLook) {
  // The placeholder flag tells whether a 9999 template exists for the kind; zeroIsEmpty marks
  // kinds whose index 0 has a template without meshes, so it must load but show nothing.
  struct Kind {
    const char* name;
    int count;
    bool placeholder;
    bool zeroIsEmpty;
  };
  const Kind kinds[] = {
      {"Head", CM::HEAD_COUNT, true, false},       {"Hair", CM::HAIR_COUNT, false, false},
      {"Accessories", CM::ACC_COUNT, false, true}, {"Chest", CM::CHEST_COUNT, true, false},
      {"Spine", CM::BODY_COUNT, true, false},      {"Root", CM::BODY_COUNT, true, false},
      {"Shoulder", CM::ARM_COUNT, true, false},    {"Elbow", CM::ARM_COUNT, true, false},
      {"Hip", CM::LEG_COUNT, true, false},         {"Knee", CM::LEG_COUNT, true, false},
      {"Weapon", CM::WEAPON_COUNT, false, true},   {"Shield", CM::SHIELD_COUNT, false, true},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.name);
    // A new set per kind: looks must differ within a kind, but two kinds may share one.
    std::set<Look> seen;
    for (int i = 0; i < k.count; ++i) {
      std::string path = eng::cat("Parts/", k.name, "/", i);
      ASSERT_NE(eng::Templates::find(path), nullptr) << path;
      eng::GameObject* part = world.instantiate(path, nullptr);
      Look look = lookOf(*part);
      if (i == 0 && k.zeroIsEmpty) {
        EXPECT_TRUE(look.empty()) << path << " stands for no part";
      } else {
        EXPECT_FALSE(look.empty()) << path;
        EXPECT_TRUE(seen.insert(look).second) << path << " looks like another index";
      }
      eng::destroy(part);
    }
    EXPECT_EQ(eng::Templates::find(eng::cat("Parts/", k.name, "/9999")) != nullptr, k.placeholder);
    // Lets the destroyed parts go before the next kind is built.
    world.frame(0.02f);
  }
}

}  // namespace
