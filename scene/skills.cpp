// Scene data of the skills: the skill catalogue's object in the main scene, the
// active buttons, passive icons and carried objects under "Skill/...", the
// timed icons (speed-up, invincibility), the invincibility aura and the key
// pointer ("Map/FindKey"), with their sounds and cool-down settings.
//
// A button is one UI object: its picture, its touch area, the Button whose
// click calls the skill's handler, the Skill_Cooltime with the fill dial drawn
// over the picture, its own audio source and the skill component. Buttons are
// 100 x 100 UI pixels at scale 1, icons the same at the passive row's scale.
#include <cstdint>
#include <string>

#include "core/GameManager.h"
#include "match/skills/KeySkills.h"
#include "match/skills/MovementSkills.h"
#include "match/skills/PassiveSkills.h"
#include "match/skills/SightSkills.h"
#include "match/skills/SizeSkills.h"
#include "match/skills/SkillManager.h"
#include "match/skills/Skill_Cooltime.h"
#include "match/skills/Skill_Warp.h"
#include "match/skills/Skill_invincibility.h"
#include "platform/engine/engine.h"
#include "platform/ui/ui.h"
#include "scene/object_build.h"
#include "scene/scene.h"
#include "scene/skill_buttons.h"

namespace scene {

namespace {

using build::addParticles;
using eng::Color;
using eng::GameObject;
using eng::Vec3;
using skillui::Cooldown;
using skillui::cooldown;
using skillui::picture;
using skillui::skillButton;

// Sounds of the skills.
constexpr const char* kJumpClip = "SkillJump";
constexpr const char* kDashClip = "SkillDash";
constexpr const char* kFlyClip = "SkillFly";
constexpr const char* kChargeClip = "SkillCharge";
constexpr const char* kSprintClip = "SkillSprint";
constexpr const char* kGrowClip = "SkillGrow";
constexpr const char* kShrinkClip = "SkillShrink";
constexpr const char* kReturnClip = "SkillReturn";
constexpr const char* kShieldClip = "SkillShield";
constexpr const char* kInvincibleClip = "SkillInvincible";
constexpr const char* kEyeClip = "SkillEye";
constexpr const char* kWarpClip = "SkillWarp";
constexpr const char* kBlockClip = "SkillBlockPass";
constexpr const char* kIceClip = "SkillIceBreak";
constexpr const char* kHealClip = "SkillHeal";

// Cool-down settings per button (seconds at rate 1). Each outlasts its
// button's whole effect.
constexpr Cooldown kJumpCool{4};
constexpr Cooldown kDashCool{5};
constexpr Cooldown kFlyCool{12};
constexpr Cooldown kChargeCool{25};
constexpr Cooldown kGiantCool{20};
constexpr Cooldown kAntmanCool{20};
constexpr Cooldown kInvincibleCool{25, true};
constexpr Cooldown kShieldCool{15, true};
constexpr Cooldown kHawkeyeCool{15};
constexpr Cooldown kObserveCool{15};
constexpr Cooldown kViewKeyCool{12};
constexpr Cooldown kWarpCool{20, true};
constexpr Cooldown kKeyMakerCool{60, true};
constexpr Cooldown kFindKeyCool{15};
// Passive icons: how often a new block can be opened or broken, how long a
// drawn random speed holds, and the least time from a lost hit point to its
// return (the recovery's own count of 30 s is the longer one).
constexpr Cooldown kBlockPassCool{2};
constexpr Cooldown kIceBreakCool{3};
constexpr Cooldown kRandomSpeedCool{10};
constexpr Cooldown kHpRegenCool{29};

// The trigger a block-passing player carries: around the player's body (radius
// 0.18, 0.9 high) and reaching 0.12 beyond it, so that it meets a block before
// the body does, but not so far that a wall beside the corridor is opened
// while the player keeps off it.
constexpr Vec3 kPassTriggerSize{0.6f, 0.6f, 0.6f};
constexpr Vec3 kPassTriggerCenter{0, 0.45f, 0};

void sound(GameObject& o, const char* clip) {
  o.addComponent<eng::AudioSource>()->clip = eng::AudioClips::find(clip);
}

// A passive icon that only shows that the skill is there.
void passiveIcon(GameObject& o, const char* sprite, uint32_t color) {
  picture(o, sprite, Color::hex(color));
}

// The size skills' audio source plays both of their clips.
template <class Skill>
void sizeButton(GameObject& o, const char* sprite, uint32_t color, const Cooldown& c, const char* handler,
                const char* startClip) {
  auto* skill = skillButton<Skill>(o, sprite, color, c, handler, nullptr);
  skill->AS = o.addComponent<eng::AudioSource>();
  skill->a1 = eng::AudioClips::find(startClip);
  skill->a2 = eng::AudioClips::find(kReturnClip);
}

// A passive icon whose cool-down is the skill's own: no touch area, and a use
// makes no button sound (the skill plays its own).
Skill_Cooltime* cooledIcon(GameObject& o, const char* sprite, uint32_t color, const Cooldown& c) {
  passiveIcon(o, sprite, color);
  Skill_Cooltime* sc = cooldown(o, c, false);
  sc->nonsound = true;
  return sc;
}

// The object a block-passing player carries: its trigger, the skill and the
// sound of a block it opens or breaks.
template <class Skill>
void blockPasser(GameObject& o, const char* clip) {
  auto* box = o.addComponent<eng::BoxCollider>();
  box->size = kPassTriggerSize;
  box->center = kPassTriggerCenter;
  box->setTrigger(true);
  o.addComponent<Skill>();
  sound(o, clip);
}

// Sight, warp and key skills, block passing, random speed and HP recovery.
void registerSightKeyAndPassiveSkills() {
  eng::AudioClips::add(kEyeClip, 0.5f);
  eng::AudioClips::add(kWarpClip, 0.6f);
  eng::AudioClips::add(kBlockClip, 0.4f);
  eng::AudioClips::add(kIceClip, 0.5f);
  eng::AudioClips::add(kHealClip, 0.6f);

  // ---- buttons ----
  eng::Templates::add("Skill/Skill_Hawkeye", [](GameObject& o) {
    skillButton<Skill_Hawkeye>(o, "SkillIcon_Hawkeye", 0x9ad0ff, kHawkeyeCool, "eye", kEyeClip);
  });
  eng::Templates::add("Skill/Skill_ViewAnother", [](GameObject& o) {
    skillButton<Skill_ViewAnother>(o, "SkillIcon_ViewAnother", 0xc0a0ff, kObserveCool, "eye", kEyeClip);
  });
  eng::Templates::add("Skill/Skill_ViewKey", [](GameObject& o) {
    skillButton<Skill_ViewKey>(o, "SkillIcon_ViewKey", 0xffd700, kViewKeyCool, "Key", kEyeClip);
  });
  eng::Templates::add("Skill/Skill_Warp", [](GameObject& o) {
    skillButton<Skill_Warp>(o, "SkillIcon_Warp", 0xb070ff, kWarpCool, "Warp", kWarpClip);
  });
  eng::Templates::add("Skill/Skill_KeyMaker", [](GameObject& o) {
    skillButton<Skill_KeyMaker>(o, "SkillIcon_KeyMaker", 0xc0e8ff, kKeyMakerCool, "KeyMaker", nullptr);
  });
  eng::Templates::add("Skill/Skill_FindKey", [](GameObject& o) {
    skillButton<Skill_FindKey>(o, "SkillIcon_FindKey", 0xffc040, kFindKeyCool, "Key", nullptr);
  });

  // The find-key pointer: an arrow at the player's feet whose root turns toward
  // the key; the turning part sits on a child, so that the root it turns and
  // removes is the pointer, not the player.
  eng::Templates::add("Map/FindKey", [](GameObject& o) {
    auto* arrow = o.addComponent<eng::MeshRenderer>();
    arrow->shape = eng::MeshShape::Cone;
    arrow->size = {0.25f, 0.4f, 0.25f};
    arrow->offset = {0, 0.1f, 0.55f};
    arrow->rotation = {90, 0, 0};
    arrow->color = Color::hex(0xffc040, 0.9f);
    eng::createObject("Pointer", &o.transform())->addComponent<Object_FindKey>();
  });

  // ---- passive icons with a cool-down, and what the player carries ----
  eng::Templates::add("Skill/Skill_Sand_Button",
                      [](GameObject& o) { cooledIcon(o, "SkillIcon_Sand", 0xe3c98a, kBlockPassCool); });
  eng::Templates::add("Skill/Skill_Ice_Button",
                      [](GameObject& o) { cooledIcon(o, "SkillIcon_Ice", 0xbfe9f5, kIceBreakCool); });
  eng::Templates::add("Skill/Skill_MoveBlock_Button",
                      [](GameObject& o) { cooledIcon(o, "SkillIcon_MoveBlock", 0xd9822b, kBlockPassCool); });
  eng::Templates::add("Skill/Skill_AllBlock_Button",
                      [](GameObject& o) { cooledIcon(o, "SkillIcon_AllBlock", 0xa0e0c0, kBlockPassCool); });
  eng::Templates::add("Skill/Skill_Obj/Skill_Sand",
                      [](GameObject& o) { blockPasser<Skill_Sand>(o, kBlockClip); });
  eng::Templates::add("Skill/Skill_Obj/Skill_Ice",
                      [](GameObject& o) { blockPasser<Skill_Ice>(o, kIceClip); });
  eng::Templates::add("Skill/Skill_Obj/Skill_MoveBlock",
                      [](GameObject& o) { blockPasser<Skill_MoveBlock>(o, kBlockClip); });
  eng::Templates::add("Skill/Skill_Obj/Skill_AllBlock",
                      [](GameObject& o) { blockPasser<Skill_AllBlock>(o, kBlockClip); });

  eng::Templates::add("Skill/Skill_RandomSpeed", [](GameObject& o) {
    cooledIcon(o, "SkillIcon_RandomSpeed", 0x60d0ff, kRandomSpeedCool);
    o.addComponent<Skill_RandomSpeed>();
  });
  eng::Templates::add("Skill/Skill_Hpregen", [](GameObject& o) {
    cooledIcon(o, "SkillIcon_HpRegen", 0xff7080, kHpRegenCool);
    sound(o, kHealClip);
    o.addComponent<Skill_Hpregen>();
  });
}

}  // namespace

void registerSkillData() {
  eng::AudioClips::add(kJumpClip, 0.4f);
  eng::AudioClips::add(kDashClip, 0.35f);
  eng::AudioClips::add(kFlyClip, 0.6f);
  eng::AudioClips::add(kChargeClip, 3.0f);
  eng::AudioClips::add(kSprintClip, 0.8f);
  eng::AudioClips::add(kGrowClip, 1.0f);
  eng::AudioClips::add(kShrinkClip, 1.0f);
  eng::AudioClips::add(kReturnClip, 1.0f);
  eng::AudioClips::add(kShieldClip, 0.5f);
  eng::AudioClips::add(kInvincibleClip, 0.8f);

  // ---- active buttons ----
  eng::Templates::add("Skill/Skill_Jump", [](GameObject& o) {
    auto* jump = skillButton<Skill_Jump>(o, "SkillIcon_Jump", 0x7fd1ff, kJumpCool, "Jump", nullptr);
    jump->AS = o.addComponent<eng::AudioSource>();
    jump->AS->clip = eng::AudioClips::find(kJumpClip);
  });
  eng::Templates::add("Skill/Skill_Dash", [](GameObject& o) {
    skillButton<Skill_Dash>(o, "SkillIcon_Dash", 0xffe066, kDashCool, "Dash", kDashClip);
  });
  eng::Templates::add("Skill/Skill_Fly", [](GameObject& o) {
    skillButton<Skill_Fly>(o, "SkillIcon_Fly", 0xb0f0ff, kFlyCool, "Fly", kFlyClip);
  });
  eng::Templates::add("Skill/Skill_UpUp", [](GameObject& o) {
    auto* charge = skillButton<Skill_UpUp>(o, "SkillIcon_Charge", 0xff8040, kChargeCool, "UpUp", nullptr);
    charge->AS = o.addComponent<eng::AudioSource>();
    charge->a1 = eng::AudioClips::find(kChargeClip);
    charge->a2 = eng::AudioClips::find(kSprintClip);
    // The glow around the standing player; it leaves the UI when the button starts.
    GameObject* effect = eng::createObject("Charge", &o.transform());
    addParticles(*effect, 0xffa040, 0.12f, 80);
    charge->Charge = effect;
  });
  eng::Templates::add("Skill/Skill_Giant", [](GameObject& o) {
    sizeButton<Skill_Giant>(o, "SkillIcon_Giant", 0xe06040, kGiantCool, "giant", kGrowClip);
  });
  eng::Templates::add("Skill/Skill_Invisible", [](GameObject& o) {
    sizeButton<Skill_Invisible>(o, "SkillIcon_Antman", 0x80e080, kAntmanCool, "Invisible", kShrinkClip);
  });
  eng::Templates::add("Skill/Skill_invincibility", [](GameObject& o) {
    skillButton<skill_invincibility_button>(o, "SkillIcon_Invincible", 0xfff0a0, kInvincibleCool, "Snake",
                                            kInvincibleClip);
  });

  registerSightKeyAndPassiveSkills();

  // ---- timed icons and the aura ----
  eng::Templates::add("Skill/Skill_SpeedUp", [](GameObject& o) {
    passiveIcon(o, "SkillIcon_SpeedUp", 0x60b0ff);
    o.addComponent<SkillSpeedUp>();
  });
  eng::Templates::add("Skill/Skill_invincibility_icon", [](GameObject& o) {
    passiveIcon(o, "SkillIcon_Invincible", 0xfff0a0);
    o.addComponent<Skill_invincibility>();
  });
  eng::Templates::add("Map/invincibility", [](GameObject& o) {
    auto* m = o.addComponent<eng::MeshRenderer>();
    m->shape = eng::MeshShape::Sphere;
    m->size = {2.2f, 2.6f, 2.2f};
    m->offset = {0, 1.1f, 0};
    m->color = Color::hex(0xfff0a0, 0.3f);
    o.addComponent<SkillEffectTimer>()->time = 8;
  });

  // ---- passive icons ----
  eng::Templates::add("Skill/Skill_Farview_Button",
                      [](GameObject& o) { passiveIcon(o, "SkillIcon_Farview", 0x9ad0ff); });
  eng::Templates::add("Skill/Skill_Trace_Button",
                      [](GameObject& o) { passiveIcon(o, "SkillIcon_Trace", 0xd0b0ff); });
  eng::Templates::add("Skill/Skill_SpeedPassive_Button",
                      [](GameObject& o) { passiveIcon(o, "SkillIcon_BaseSpeed", 0x60d0a0); });
  eng::Templates::add("Skill/Skill_Smallbody_Button",
                      [](GameObject& o) { passiveIcon(o, "SkillIcon_Kid", 0xffc0d0); });
  eng::Templates::add("Skill/Skill_Shield_Button", [](GameObject& o) {
    passiveIcon(o, "SkillIcon_Shield", 0xa0c0e0);
    cooldown(o, kShieldCool, false);
    sound(o, kShieldClip);
  });
  eng::Templates::add("Skill/Skill_SnakeFriend_Button",
                      [](GameObject& o) { passiveIcon(o, "SkillIcon_Snake", 0x70c070); });
  eng::Templates::add("Skill/Skill_PrickleFriend_Button",
                      [](GameObject& o) { passiveIcon(o, "SkillIcon_Spike", 0xb0b0c0); });
  eng::Templates::add("Skill/Skill_GoldTwo",
                      [](GameObject& o) { passiveIcon(o, "SkillIcon_Gold", 0xffd700); });
  eng::Templates::add("Skill/Skill_FireFriend",
                      [](GameObject& o) { passiveIcon(o, "SkillIcon_Fire", 0xff7040); });
  eng::Templates::add("Skill/Skill_StageBounus",
                      [](GameObject& o) { passiveIcon(o, "SkillIcon_Star", 0xffe070); });
  eng::Templates::add("Skill/Skill_MapExp", [](GameObject& o) { passiveIcon(o, "SkillIcon_Exp", 0x5cd1e5); });
  eng::Templates::add("Skill/Skill_Mushroom_Button",
                      [](GameObject& o) { passiveIcon(o, "SkillIcon_Mushroom", 0xe070c0); });

  // ---- carried visuals ----
  // A faint trail behind the player (skill 6) and a sparkle over it (skill 43).
  eng::Templates::add("Skill/Skill_Obj/Skill_Trace",
                      [](GameObject& o) { addParticles(o, 0xd0b0ff, 0.06f, 12); });
  eng::Templates::add("Skill/Skill_Obj/Skill_Sparkle",
                      [](GameObject& o) { addParticles(o, 0xfff6a0, 0.05f, 20); });
}

void buildSkillObjects(eng::World& w) {
  w.createObject("SkillManager")->addComponent<SkillManager>();
  // The icon rows are placed by the catalogue: they must not be grids that
  // lay their children out themselves.
  if (GameObject* gmObject = w.findIncludingInactive("GameManager"))
    if (auto* gm = gmObject->getComponent<GameManager>())
      if (!gm->SkillGrid || !gm->ItemGrid || !gm->SkillGridPassive)
        eng::logWarning("scene: the game manager lacks a skill row");
}

}  // namespace scene
