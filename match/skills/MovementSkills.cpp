/*
 * Runs timed movement effects on the player: an accepted press fills a counter of seconds, raises
 * the running flag and starts EffectLoop, which acts at each fixed step until the counter is used
 * up. Counter and flag have to be set before startRoutine, because the first pass runs inside that
 * call and would end at once on a cleared flag. The counter also guards against a second press. If
 * the player object goes away, a button's loop zeroes its counter and stops.
 */
#include "match/skills/MovementSkills.h"

#include "match/player/Player_Controller.h"
#include "match/skills/Skill_Cooltime.h"

// ---------------- jump ----------------

void Skill_Jump::Jump() {
  // The click sounds even for a press ignored below; the other buttons here click only for an
  // accepted one.
  ButtonSkill();
  FindSC();
  if (jumptime > 0) return;  // still rising
  if (!PC) return;
  if (AS) AS->play();
  jumptime = kRiseTime;
  if (PC->ani) PC->ani->setBool("Jump", true);
  s = true;
  startRoutine("EffectLoop");
  if (SC) SC->OnClicked();
}

eng::Routine Skill_Jump::EffectLoop() {
  while (s) {
    if (jumptime > 0 && PC) {
      MovePlayer(*PC, {0, kRisePerStep, 0});
      // The first run, inside the press, counts the frame's time; the later
      // runs one fixed step each.
      jumptime -= eng::Time::deltaTime();
    } else {
      if (PC && PC->ani) PC->ani->setBool("Jump", false);
      jumptime = 0;
      s = false;
    }
    co_await eng::nextFixedStep();
  }
}

// ---------------- dash ----------------

void Skill_Dash::Dash() {
  FindSC();
  if (dash > 0) return;
  if (!PC) return;
  PlayOwnSound();
  dash = kDashTime;
  s = true;
  startRoutine("EffectLoop");
  if (SC) SC->OnClicked();
  ButtonSkill();
}

eng::Routine Skill_Dash::EffectLoop() {
  while (s) {
    if (dash > 0 && PC) {
      // The player faces the way it last moved.
      MovePlayer(*PC, PC->transform().forward() * kDashPerStep);
      // With a fixed step of 0.02 s this gives about 15 steps, so a dash of about 4.5 units unless
      // something stops it.
      dash -= eng::Time::fixedDeltaTime();
    } else {
      dash = 0;
      s = false;
    }
    co_await eng::nextFixedStep();
  }
}

// ---------------- fly ----------------

void Skill_Fly::Fly() {
  FindSC();
  if (fly > 0) return;
  if (!PC) return;
  PlayOwnSound();
  d = true;
  fly = kFlyTime;
  // The bob starts from the player's present height, so the flight doesn't begin with a leap.
  f = PC->transform().position().y;
  s = true;
  startRoutine("EffectLoop");
  if (SC) SC->OnClicked();
  ButtonSkill();
}

eng::Routine Skill_Fly::EffectLoop() {
  while (s) {
    if (fly > 0 && PC) {
      fly -= eng::Time::fixedDeltaTime();
      if (d) {
        f += kBobPerStep;
        // The direction turns only after the limit is passed; a start above kTop takes one step up
        // and then sinks.
        if (f > kTop) d = false;
      } else {
        f -= kBobPerStep;
        if (f < kBottom) d = true;
      }
      // Set directly: the joystick still moves the player in x and z.
      const eng::Vec3 p = PC->transform().position();
      PC->transform().setPosition({p.x, f, p.z});
      PC->HoldHeight();  // the fall waits while the flight sets the height
    } else {
      fly = 0;
      s = false;
    }
    co_await eng::nextFixedStep();
  }
}

// ---------------- charge ----------------

void Skill_UpUp::onStart() {
  if (Charge) {
    Charge->transform().setParent(nullptr, false);
    Charge->setActive(false);
  }
}

void Skill_UpUp::onDestroy() {
  // Charge no longer has the button as its parent, so it wouldn't be destroyed along with it.
  if (Charge) eng::destroy(Charge.get());
}

void Skill_UpUp::Play(const eng::AudioClip* clip) {
  if (!AS) return;
  AS->clip = clip;
  AS->play();
}

void Skill_UpUp::UpUp() {
  FindSC();
  // upup keeps its full value through the charge, so this blocks presses for both phases, 3 + 8.5
  // = 11.5 s.
  if (upup > 0) return;
  if (!PC) return;
  Play(a1);
  s = true;
  wait = kChargeTime;
  upup = kSprintTime;
  startRoutine("EffectLoop");
  if (SC) SC->OnClicked();
  ButtonSkill();
}

eng::Routine Skill_UpUp::EffectLoop() {
  while (s) {
    if (!PC) {
      if (Charge) Charge->setActive(false);
      wait = upup = 0;
      s = false;
    } else if (wait > 0) {
      // Charging: the player stands whatever the joystick says.
      wait -= eng::Time::fixedDeltaTime();
      PC->add_move_speed = -PC->move_speed;
      if (Charge) {
        Charge->setActive(true);
        Charge->transform().setPosition(PC->transform().position());
      }
      if (wait <= 0) {
        // Written once, unlike the charge's value: a later write by another effect holds through
        // the sprint.
        PC->add_move_speed = kSprintSpeed;
        Play(a2);
      }
    } else {
      upup -= eng::Time::fixedDeltaTime();
      if (Charge) Charge->setActive(false);
      if (upup <= 0) {
        PC->add_move_speed = 0;
        s = false;
      }
    }
    co_await eng::nextFixedStep();
  }
}

// ---------------- speed-up ----------------

void SkillSpeedUp::onStart() {
  s = true;
  startRoutine("EffectLoop");
}

eng::Routine SkillSpeedUp::EffectLoop() {
  while (s) {
    if (time > 0) {
      time -= eng::Time::fixedDeltaTime();
      // Repeating the write at each step takes the speed back from an effect that changed it
      // meanwhile.
      if (PC) PC->add_move_speed = kSpeed;
    } else {
      if (PC) PC->add_move_speed = 0;
      s = false;
      // The icon leaves the passive row; the row is not re-laid.
      eng::destroy(&gameObject());
    }
    co_await eng::nextFixedStep();
  }
}
