/*
 * Packs the spawn data into a list and reads it back item by item. Each bad item is replaced on
 * its own, so one fault does not cost the valid rest.
 */
#include "match/player/PlayerSpawn.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kMinGrade = 0, kMaxGrade = 8;
constexpr int kMinHp = 1, kMaxHp = 5;
}  // namespace

eng::ValueList MakePlayerSpawn(const std::string& name, const std::string& characterJson, int level) {
  // ReadPlayerSpawn reads these by index, and Player_Controller::resetLevel overwrites item 2 in
  // place.
  return {name, characterJson, level};
}

std::vector<std::string> ReadPlayerSpawn(const eng::ValueList& data, PlayerSpawn& out) {
  std::vector<std::string> problems;
  // Items that turn out missing below keep these defaults, not what the caller had in out.
  out = PlayerSpawn{};

  if (const auto* name = eng::item<std::string>(data, 0))
    out.name = *name;
  else
    problems.push_back("no name (item 0)");

  const auto* json = eng::item<std::string>(data, 1);
  if (!json) {
    problems.push_back("no character record (item 1)");
  } else if (!character::fromJson(*json, out.ch)) {
    problems.push_back(eng::cat("a character record that does not parse (", json->size(), " bytes)"));
    // Drops whatever the failed parse may have filled in.
    out.ch = character{};
  }

  if (const auto* level = eng::item<int>(data, 2))
    out.level = *level;
  else
    problems.push_back("no level (item 2)");

  character& ch = out.ch;
  // The checks run on the default record too. A grade of 12 becomes 8 and is noted.
  if (ch.grade < kMinGrade || ch.grade > kMaxGrade) {
    problems.push_back(eng::cat("grade ", ch.grade, " outside ", kMinGrade, "..", kMaxGrade));
    ch.grade = std::clamp(ch.grade, kMinGrade, kMaxGrade);
  }
  if (ch.hp < kMinHp || ch.hp > kMaxHp) {
    problems.push_back(eng::cat("hit points ", ch.hp, " outside ", kMinHp, "..", kMaxHp));
    ch.hp = std::clamp(ch.hp, kMinHp, kMaxHp);
  }
  // The record reader refuses non-finite numbers already; this keeps the rule
  // whoever made the record.
  if (!std::isfinite(ch.speed)) {
    // Clamping would not help here: NaN compares false with both bounds and would pass through, so
    // the default speed is taken.
    problems.push_back("a speed that is not a finite number");
    ch.speed = character{}.speed;
  }
  if (!std::isfinite(ch.view)) {
    problems.push_back("a view that is not a finite number");
    ch.view = character{}.view;
  }
  return problems;
}
