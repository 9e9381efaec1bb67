/*
 * Resizes the player in three routines that hand over to each other: ResizeLoop eases to v2 and
 * starts EffectLoop, which holds the size and starts RestoreLoop to ease back to v. Subclasses
 * supply the done tests and the speed changes. The flags sf, s and s2 tell which stage runs, and
 * each is set before its routine starts.
 */
#include "match/skills/SizeSkills.h"

#include <algorithm>

#include "match/player/Player_Controller.h"
#include "match/skills/Skill_Cooltime.h"

void SizeSkill::Play(const eng::AudioClip* clip) {
  if (!AS) return;
  AS->clip = clip;
  AS->play();
}

void SizeSkill::Press() {
  ButtonSkill();
  FindSC();
  if (invtime > 0) return;  // an earlier use still resizes or holds
  if (!PC) return;
  if (!vt) {
    v = PC->transform().localScale();
    vt = true;
  }
  // A press while the last use is still on its way back turns it round: the
  // return stops here, so that only the new resize moves the scale.
  if (s2) {
    s2 = false;
    if (restore_) stopRoutine(restore_);
    restore_ = {};
  }
  Play(a1);
  // Counted down only in EffectLoop, so it also blocks presses during the resize.
  invtime = kHoldTime;
  sf = true;
  startRoutine("ResizeLoop");
  if (SC) SC->OnClicked();
}

// Each step covers a fraction of what remains, so the size nears the target without landing on it:
// from 1 towards 3 with a step of 0.02 s, 1.04, then 1.0792. Hence the tolerance in the done tests
// and the final snap to the exact size.
float SizeSkill::EaseTowards(eng::Vec3 size) {
  const float t = std::clamp(eng::Time::fixedDeltaTime(), 0.0f, 1.0f);
  eng::Vec3 sc = PC->transform().localScale();
  sc = sc + (size - sc) * t;
  PC->transform().setLocalScale(sc);
  return sc.x;
}

eng::Routine SizeSkill::ResizeLoop() {
  while (sf) {
    if (!PC) {
      sf = false;
      break;
    }
    const float x = EaseTowards(v2);
    ResizeSpeed(x);
    if (Resized(x)) {
      PC->transform().setLocalScale(v2);
      sf = false;
      s = true;
      startRoutine("EffectLoop");
    }
    co_await eng::nextFixedStep();
  }
}

eng::Routine SizeSkill::EffectLoop() {
  while (s) {
    if (invtime > 0) {
      invtime -= eng::Time::fixedDeltaTime();
    } else {
      s = false;
      s2 = true;
      restore_ = startRoutine("RestoreLoop");
      Play(a2);
    }
    co_await eng::nextFixedStep();
  }
}

eng::Routine SizeSkill::RestoreLoop() {
  while (s2) {
    if (!PC) {
      s2 = false;
      break;
    }
    const float x = EaseTowards(v);
    RestoreSpeed(x);
    if (Restored(x)) {
      PC->transform().setLocalScale(v);
      RestoredSpeed();
      s2 = false;
    }
    co_await eng::nextFixedStep();
  }
}

void Skill_Giant::ResizeSpeed(float x) {
  // Below 1.5 this slows the player: scale 1 gives -0.02, scale 2.5 gives 0.04.
  PC->add_move_speed = (x - kSpeedBase) * kGrowSpeed;
}

void Skill_Giant::RestoreSpeed(float x) {
  PC->add_move_speed = (x - kSpeedBase) * kReturnSpeed;
}

void Skill_Giant::RestoredSpeed() {
  PC->add_move_speed = 0;
}
