// Skills that change the local player's size for a while: the giant (skill 40)
// grows to three times the normal size and changes its speed with its size;
// antman (skill 13) shrinks to a tenth. Both ease towards the skill size, hold
// it for 5 s and ease back to the size the player had at the first use of the
// button. Only the owner's copy is resized; the other clients follow through
// the player's scale report and position stream.
#pragma once

#include "match/skills/SkillComponent.h"

class SizeSkill : public SkillComponent {
 public:
  static constexpr float kHoldTime = 5.0f;

  const eng::AudioClip* a1 = nullptr;  // start sound
  const eng::AudioClip* a2 = nullptr;  // return sound
  eng::Ref<eng::AudioSource> AS;
  float invtime = 0;     // seconds of hold left
  bool sf = false;       // the resize routine runs
  bool s = false;        // the hold routine runs
  bool s2 = false;       // the restore routine runs
  eng::Vec3 v{1, 1, 1};  // saved size: the player's scale at the first use
  bool vt = false;       // v has been taken
  eng::Vec3 v2;          // skill size

  eng::Routine ResizeLoop();
  eng::Routine EffectLoop();
  eng::Routine RestoreLoop();

 protected:
  explicit SizeSkill(eng::Vec3 size) : v2(size) {}
  void Press();
  // The differences between the two skills.
  virtual bool Resized(float x) const = 0;   // the resize is done at scale x
  virtual bool Restored(float x) const = 0;  // the return is done at scale x
  virtual void ResizeSpeed(float) {}         // speed while growing or shrinking
  virtual void RestoreSpeed(float) {}        // speed while returning
  virtual void RestoredSpeed() {}            // speed once back

 private:
  // Moves the player's scale the fixed step's share of the way to a size.
  float EaseTowards(eng::Vec3 size);
  void Play(const eng::AudioClip* clip);
  eng::RoutineId restore_;
};

class Skill_Giant : public SizeSkill {
 public:
  static constexpr float kGrowSpeed = 0.04f;     // speed per unit of scale over 1.5 while growing
  static constexpr float kReturnSpeed = 0.075f;  // the same while returning
  static constexpr float kSpeedBase = 1.5f;

  Skill_Giant() : SizeSkill({3, 3, 3}) {}
  void giant() { Press(); }

  ENG_METHODS(Skill_Giant, ENG_METHOD(giant), ENG_METHOD(ResizeLoop), ENG_METHOD(EffectLoop),
              ENG_METHOD(RestoreLoop))

 protected:
  bool Resized(float x) const override { return x >= 2.9f; }
  bool Restored(float x) const override { return x <= v.x + 0.1f; }
  void ResizeSpeed(float x) override;
  void RestoreSpeed(float x) override;
  void RestoredSpeed() override;
};

class Skill_Invisible : public SizeSkill {
 public:
  Skill_Invisible() : SizeSkill({0.1f, 0.1f, 0.1f}) {}
  void Invisible() { Press(); }

  ENG_METHODS(Skill_Invisible, ENG_METHOD(Invisible), ENG_METHOD(ResizeLoop), ENG_METHOD(EffectLoop),
              ENG_METHOD(RestoreLoop))

 protected:
  bool Resized(float x) const override { return x <= 0.2f; }
  bool Restored(float x) const override { return x >= v.x - 0.1f; }
};
