/*
 * Remembers what was already counted, by sender, by victim and hazard, or by thrower, and answers
 * whether one more counts. The asking itself uses up the allowance, so a caller asks once per
 * message, after its other checks.
 */
#include "match/player/PeerRules.h"

#include <algorithm>

namespace {

eng::WorldStatic<PeerRules> g_rules;

// Victim and hazard pairs kept before the ones with a full reserve are let go
// (they hold nothing a later report could use).
constexpr size_t kMaxHitPairs = 256;

}  // namespace

PeerRules& PeerRules::here() {
  return g_rules.get();
}

void PeerRules::NewRace() {
  started_ = false;
  finished_.clear();
  gates_.clear();
}

bool PeerRules::FirstFinish(int sender) {
  return finished_.insert(sender).second;
}

bool PeerRules::FirstStart() {
  return !std::exchange(started_, true);
}

bool PeerRules::FirstGatepass(int sender, int stage) {
  return gates_.insert({sender, stage}).second;
}

bool PeerRules::HitPays(int victim, int hazard) {
  const double now = eng::Time::time();
  // The refill is worked out on demand from the time passed. After two hits at 10.0 s the reserve
  // is 0; a report at 10.5 s finds 0.5 and pays nothing, but the 0.5 is stored, so one at 11.0 s
  // pays.
  auto refilled = [now](const Reserve& r) {
    return std::min(kHitReserve, r.rewards + (now - r.at) / kHitCooldown);
  };
  if (hits_.size() >= kMaxHitPairs)
    std::erase_if(hits_, [&](const auto& e) { return refilled(e.second) >= kHitReserve; });
  auto [it, fresh] = hits_.try_emplace({victim, hazard}, Reserve{kHitReserve, now});
  Reserve& r = it->second;
  r.rewards = refilled(r);
  r.at = now;
  if (r.rewards < 1) return false;
  r.rewards -= 1;
  return true;
}

PeerRules::Copies& PeerRules::LiveCopies(int thrower, Throw kind) {
  Copies& copies = thrown_[thrower][static_cast<size_t>(kind)];
  // Copies that went away by themselves leave the list first, so that they neither use up the
  // limit nor stand at its front.
  std::erase_if(copies, [](const eng::Ref<eng::GameObject>& c) { return !c || c->destroyRequested(); });
  return copies;
}

void PeerRules::Thrown(int thrower, Throw kind, eng::GameObject& copy) {
  Copies& copies = LiveCopies(thrower, kind);
  if (copies.size() >= kMaxThrown) {
    eng::destroy(copies.front().get());
    copies.pop_front();
  }
  copies.emplace_back(&copy);
}

size_t PeerRules::ThrownCount(int thrower, Throw kind) {
  return LiveCopies(thrower, kind).size();
}
