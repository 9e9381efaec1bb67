// The roster: up to 15 characters, kept as one CharSlots record (JSON text) in
// the encrypted store under PrefsManager::PrefsCL, and the selected character
// that the spawn buttons send (CurrentChar).
//
// The store is the only copy of the roster: every operation reads it afresh, and
// every change writes the whole record back, saves the store and refreshes the
// card list. A missing roster is created (15 empty slots) at the first read.
// A roster whose stored text cannot be read is never replaced by an empty one:
// text that decrypts but does not parse is kept aside under PrefsCL + "Kept"
// and the slots that can still be read are used; text that does not decrypt at
// all leaves the roster read-only for the run: it shows the starter character,
// held in memory only, so that the player can still race; changes are refused
// (logged) and the paid actions refuse with an alert before any gold moves.
//
// The same component keeps the 15 cards in line with the store
// (lobby/CharacterList.cpp) and sells the draw, the grade-up and the delete
// (lobby/CharacterActions.cpp); the selection frame sets CurrentChar.
#pragma once

#include <string>

#include "lobby/character.h"
#include "platform/engine/engine.h"

namespace ui {
class Grid;
class SpringPanel;
}  // namespace ui
class Trigger_CharSelect;

class CharacterManager : public eng::Component {
 public:
  // Part counts: the draw's ranges and the skin builder's clamping bounds.
  static constexpr int HEAD_COUNT = 32;
  static constexpr int HAIR_COUNT = 104;
  static constexpr int ACC_COUNT = 31;
  static constexpr int CHEST_COUNT = 97;
  static constexpr int BODY_COUNT = 95;
  static constexpr int ARM_COUNT = 84;
  static constexpr int LEG_COUNT = 86;
  static constexpr int WEAPON_COUNT = 40;
  static constexpr int SHIELD_COUNT = 15;
  static constexpr int SKILL_COUNT = 45;  // skills are drawn from 1 to 44

  eng::Ref<ui::Grid> tran;                // the grid of the 15 roster cards
  eng::Ref<Trigger_CharSelect> Selecter;  // the selection frame
  std::string CurrentChar = "none";       // JSON text of the selected character
  eng::Ref<ui::SpringPanel> SP;           // the list's spring panel (found at the first draw)
  eng::Ref<eng::ParticleSystem> Grade, Sucess, Fail;
  character skk;     // the last deleted character
  int pickslot = 0;  // 0-based slot of the last drawn character
  bool gra = true;   // a grade-up may start
  bool pick = true;  // a draw may start

  // Roster start-up: a roster without characters gets the starter character.
  void onStart() override;

  // ---- storage ----
  // Stores 15 empty slots under PrefsCL, saves and returns their JSON text.
  std::string NewCharSlots();
  // The stored roster; a missing one ("none") is created and stored.
  CharSlots LoadCharSlots();
  // The text of slot 1..15; "" for any other number.
  std::string GetCharSlot(int slot);
  // Stores the text into slot 1..15 (another number writes the record back
  // unchanged); saves and refreshes.
  void SetCharSlot(const std::string& json, int slot);
  // Puts the text into the first empty slot and returns that slot, 0-based;
  // with no empty slot nothing changes and 0 is returned.
  int AddChar(const std::string& json);
  // 0-based index of the first empty slot; 0 when all 15 are taken.
  int FirstEmptySlot();
  // Slots that are not "none".
  int getcharcount();
  // False while the stored roster cannot be read: nothing may be stored.
  bool Writable();
  // Adds the starter character and returns its JSON text.
  std::string AddDefaultChar();
  void CharSelect(const std::string& s) { CurrentChar = s; }

  // ---- the card list ----
  // Brings the 15 cards in line with the stored roster (after every change and
  // at the roster's start).
  void RefreshCharList();
  // (Re)creates the 15 cards, all empty.
  void BuildCharCards();
  void SetCard(eng::Transform& card, const std::string& json, int slot);
  void SetCardEmpty(eng::Transform& card, int slot);

  // ---- draw, grade-up, delete ----
  // The draw button: 100 gold; the new character comes 1.5 s later (CharPickget).
  void CharPick();
  void CharPickget();
  // The grade button: 50 gold; the result comes 1.5 s later (CharGradeResult).
  void CharGrade();
  void CharGradeResult();
  // Deletes the character of slot 1..15; 500 gold back when it had skill 35.
  void deletechar(int slot);
  // A skill id 1..44, and one that differs from s1 and s2.
  int RandomSkill();
  int RandomOtherSkill(int s1, int s2);
  // A new random character, as the draw makes it (for a player of this level).
  character DrawCharacter(int level);
  // A drawn view or speed cut (not rounded) to one decimal digit: 4.87 gives 4.8.
  static float OneDecimal(float f);

  static constexpr int kPickCost = 100;
  static constexpr int kGradeCost = 50;
  static constexpr int kRefundSkill = 35;
  static constexpr int kRefundGold = 500;
  static constexpr int kMaxGrade = 8;
  static constexpr float kResultDelay = 1.5f;
  // Shown (untranslated) when a grade-up or a delete is refused because the
  // roster cannot be stored; a refused draw shows "menu_pick_full".
  static constexpr const char* kReadOnlyText = "Characters cannot be saved";

  // The starter character every new roster begins with.
  static character DefaultChar();

  ENG_METHODS(CharacterManager, ENG_METHOD(CharSelect), ENG_METHOD(RefreshCharList),
              ENG_METHOD(BuildCharCards), ENG_METHOD(CharPick), ENG_METHOD(CharPickget),
              ENG_METHOD(CharGrade), ENG_METHOD(CharGradeResult), ENG_METHOD(deletechar))

 private:
  struct Roster {
    CharSlots slots;
    bool writable = true;
    std::string unparsed;  // stored text that decrypted but did not parse, kept aside before a write
  };
  Roster load();
  // Writes the record back, saves and refreshes; refused while read-only.
  void write(const Roster& roster);
  std::string reported_;  // the damaged text last reported, so it is logged once
  // Forgets the frame's last contact, so that it reads the card under it anew.
  void clearContact();
};
