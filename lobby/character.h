// The character record and the roster's slots, as stored and sent (JSON text
// with the field names as keys, in this order; see platform/store/record.h).
#pragma once

#include <string>
#include <tuple>

#include "platform/store/record.h"

// One character: model part indices, stats, up to three skills, grade.
struct character {
  int head = 0;
  int hair = 0;
  int acc = 0;
  int chest = 0;
  int body = 0;
  int arm = 0;
  int leg = 0;
  int weapon = 0;
  int shield = 0;
  int hp = 1;
  float speed = 1.0f;
  float view = 4.5f;
  int skill1 = 0;
  int skill2 = 0;
  int skill3 = 0;
  int grade = 0;

  static constexpr auto fields = std::make_tuple(
      record::field("head", &character::head), record::field("hair", &character::hair),
      record::field("acc", &character::acc), record::field("chest", &character::chest),
      record::field("body", &character::body), record::field("arm", &character::arm),
      record::field("leg", &character::leg), record::field("weapon", &character::weapon),
      record::field("shield", &character::shield), record::field("hp", &character::hp),
      record::field("speed", &character::speed), record::field("view", &character::view),
      record::field("skill1", &character::skill1), record::field("skill2", &character::skill2),
      record::field("skill3", &character::skill3), record::field("grade", &character::grade));

  std::string toJson() const { return record::toJson(*this); }
  // False (and out unchanged) on text that is not a character record.
  static bool fromJson(std::string_view text, character& out) { return record::fromJson(text, out); }
};

// The roster: 15 slots, each "none" or a character's JSON text.
struct CharSlots {
  std::string c1 = "none", c2 = "none", c3 = "none", c4 = "none", c5 = "none";
  std::string c6 = "none", c7 = "none", c8 = "none", c9 = "none", c10 = "none";
  std::string c11 = "none", c12 = "none", c13 = "none", c14 = "none", c15 = "none";

  static constexpr int kSlots = 15;

  static constexpr auto fields =
      std::make_tuple(record::field("c1", &CharSlots::c1), record::field("c2", &CharSlots::c2),
                      record::field("c3", &CharSlots::c3), record::field("c4", &CharSlots::c4),
                      record::field("c5", &CharSlots::c5), record::field("c6", &CharSlots::c6),
                      record::field("c7", &CharSlots::c7), record::field("c8", &CharSlots::c8),
                      record::field("c9", &CharSlots::c9), record::field("c10", &CharSlots::c10),
                      record::field("c11", &CharSlots::c11), record::field("c12", &CharSlots::c12),
                      record::field("c13", &CharSlots::c13), record::field("c14", &CharSlots::c14),
                      record::field("c15", &CharSlots::c15));

  // Slot 1..15; null for any other number.
  std::string* slot(int n);
  const std::string* slot(int n) const;

  std::string toJson() const { return record::toJson(*this); }
  static bool fromJson(std::string_view text, CharSlots& out) { return record::fromJson(text, out); }
};
