// One roster card: a slot's character shown as its model, its text block (the
// selection frame shows it), a rating 0..8 and a grade badge. Each time the card
// is set it gets a new random key, so that the selection frame can tell a card
// it has already read from one that changed under it.
#pragma once

#include <string>

#include "platform/engine/engine.h"

class Skinparts;
struct character;

class CharInfo : public eng::Component {
 public:
  eng::Ref<Skinparts> sp;           // the card's model builder
  std::string info;                 // the text block; "Empty" for an empty slot
  std::string charstring;           // the slot's character JSON text, or "Empty"
  int slot = 0;                     // roster slot 1..15
  int uniqekey = -1;                // renewed each time the card is set (0..99999)
  int rank = 0;                     // rating 0..8 (the frame's rank sprite)
  eng::Ref<eng::GameObject> Grade;  // holder of the grade badge

  static constexpr const char* kEmpty = "Empty";

  // Sets the card to a character's JSON text, or to the empty slot ("Empty").
  void setting(const std::string& s, int slot);

  // The text block and the rating of a character, as a card shows them.
  static std::string InfoText(const character& c);
  static int Rank(const character& c);
  // The hit points, speed and view a card shows (the grade's bonuses included).
  static int ShownHp(const character& c);
  static float ShownSpeed(const character& c);
  static float ShownView(const character& c);
  // A number as the card writes it: general form, at most 7 significant digits,
  // cut to its first 4 characters.
  static std::string ShortNumber(float v);

  // A skill's name and description as the roster shows them (from the skill
  // catalogue; by its id when there is none).
  static std::string SkillName(int id);
  static std::string SkillDescription(int id);
};
