#include "match/skills/Skill_Cooltime.h"

#include <array>
#include <cmath>

#include "core/GameManager.h"
#include "core/SoundManager.h"
#include "match/maze/MazeManager.h"
#include "match/player/Player_Controller.h"
#include "match/skills/SkillManager.h"
#include "platform/ui/ui.h"

namespace {

// Cool-down rates by the gate the player has passed, deepest first: beyond
// gate 7 (stage 8) 0.3, beyond gate 6 0.4, ... beyond gate 2 (stage 3) 0.8.
constexpr std::array<float, 6> kStageRates{0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};

}  // namespace

void Skill_Cooltime::RefuseDeadSettings() {
  // A length that is not positive and finite never ends a cool-down (and lets
  // a shield take every hit); a start at or past the length never advances.
  if (!(cooltimemax > 0) || !std::isfinite(cooltimemax)) {
    eng::logWarning(eng::cat("skills: ", gameObject().name(), " has a cool-down of ", cooltimemax,
                             " s; it is refused and ", kDefaultLength, " s stand in"));
    cooltimemax = kDefaultLength;
  }
  if (cooltimeStart && !(cooltimestarttime < cooltimemax)) {
    eng::logWarning(eng::cat("skills: ", gameObject().name(), " starts its ", cooltimemax, " s cool-down at ",
                             cooltimestarttime, " s; it is refused and the cool-down starts at 0"));
    cooltimestarttime = 0;
  }
}

void Skill_Cooltime::onStart() {
  RefuseDeadSettings();
  vogan = (100.0f / cooltimemax) * 0.01f;
  // A use that came before this start (the shield hit in the frame of the
  // grant) is already cooling: it is not reset to ready.
  if (exestart) return;
  if (cooltimeStart) {
    if (bc) bc->setEnabled(false);
    exestart = true;
    cooltime = cooltimestarttime;
    loop_ = startRoutine("EffectLoop");
  } else {
    if (ut) ut->fill = 0;
    cooltime = cooltimemax;
  }
}

void Skill_Cooltime::OnClicked() {
  if (!nonsound)
    if (auto sm = SoundManager::SM.get()) sm->ButtonSkill();
  if (bc) bc->setEnabled(false);
  cooltime = 0;
  exestart = true;
  if (once) {
    if (ut) ut->fill = 0;
    if (auto sm = SkillManager::SM.get())
      sm->skillSort();
    else
      eng::logWarning("skills: no skill catalogue to close up the rows");
    eng::destroy(&gameObject());
    return;
  }
  // One routine per button: a use while an earlier cool-down still runs
  // starts it over instead of counting twice.
  if (loop_) stopRoutine(loop_);
  if (vogan == 0 && cooltimemax > 0) vogan = 1.0f / cooltimemax;
  loop_ = startRoutine("EffectLoop");
}

void Skill_Cooltime::Sound() {
  if (auto* as = getComponent<eng::AudioSource>()) as->play();
}

void Skill_Cooltime::EndCooltime() {
  if (bc) bc->setEnabled(true);
  exestart = false;
}

eng::Routine Skill_Cooltime::EffectLoop() {
  while (exestart) {
    if (cooltime < cooltimemax) {
      Cool = true;
      if (ut) ut->fill = 1 - cooltime * vogan;
      cooltime += eng::Time::fixedDeltaTime() * Rate();
      if (cooltime >= cooltimemax) {
        Cool = false;
        EndCooltime();
      }
    }
    co_await eng::nextFixedStep();
  }
}

float Skill_Cooltime::StageRate(float z, const eng::Vec3* gates, int gateCount) {
  // Gate index 6 down to index 1, each test strictly greater.
  for (int k = 6, i = 0; k >= 1; --k, ++i)
    if (k < gateCount && z > gates[k].z) return kStageRates[i];
  return 1.0f;
}

float Skill_Cooltime::Rate() const {
  if (!StageDelay) return 1.0f;
  // Without a local player or a maze (between a death and the next spawn) the
  // cool-down runs at the rate of the first stages.
  auto gm = GameManager::GM.get();
  if (!gm || !gm->PlayerTransform || !gm->MM) return 1.0f;
  const float z = gm->PlayerTransform->transform().position().z;
  return StageRate(z, gm->MM->GatePoint.data(), static_cast<int>(gm->MM->GatePoint.size()));
}
