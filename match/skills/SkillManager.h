// The skill catalogue: one per main scene, reached as SkillManager::SM.
//
// It grants a character's skills to the local player when its object starts
// (SkillAdd): an active button under GameManager.SkillGrid, a passive icon under
// GameManager.SkillGridPassive, an object carried by the player, a stat change
// or a passive flag. It gives the places of the three icon rows (poision,
// poisionItem, poisionpassive), closes up the active and item rows after a
// one-use button went (skillSort), and holds the skill names and descriptions
// in five languages (getSkillLang, getSkillinfo).
//
// Buttons and icons exist only on the owner's client. On the other clients a
// player object's copy gets only the sparkle of skill 43 through SkillAdd.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/engine/engine.h"

class Player_Controller;

class SkillManager : public eng::Component {
 public:
  static constexpr int kSkillCount = 44;
  static constexpr int kInfoKey = 1000;  // description key = skill id + kInfoKey
  static constexpr int kLanguageCount = 5;
  using Table = std::array<std::unordered_map<int, std::string>, kLanguageCount>;

  static eng::WorldStatic<eng::Ref<SkillManager>> SM;

  eng::Vec3 v{0, 0, 0};               // local position of a carried object under the player
  eng::Vec3 s{1, 1, 1};               // local scale of an active button
  eng::Vec3 s2{0.6f, 0.6f, 0.6f};     // local scale of a passive icon
  std::shared_ptr<const Table> Lang;  // skill texts; null until built

  void onCreate() override;

  // Grants one skill to a player by the catalogue. An id without a row (0, 29,
  // 35, anything outside 1..44) changes nothing; a template that the scene does
  // not provide is logged and that grant skipped.
  void SkillAdd(int skill, Player_Controller* PC);

  // Places in the icon rows (n is the 1-based place in the row).
  static eng::Vec3 poision(int n);
  eng::Vec3 poisionItem(int n) const;
  static eng::Vec3 poisionpassive(int n);

  // Re-lays the active and item rows 0.1 s from now.
  void skillSort();
  void LayoutSkillIcons();

  // The name and the description of skill k (1..44) in the current language.
  // Any other k is a programming error: the lookup throws.
  std::string getSkillLang(int k);
  std::string getSkillinfo(int k);
  void BuildSkillTable();

  // The fixed texts of one skill in language order (English first).
  struct SkillText {
    int id;
    std::array<const char*, kLanguageCount> name;
    std::array<const char*, kLanguageCount> info;
  };
  static const std::array<SkillText, kSkillCount>& SkillTexts();

  ENG_METHODS(SkillManager, ENG_METHOD(skillSort), ENG_METHOD(LayoutSkillIcons))
};

// The children of an icon row that are not on their way out (a destroyed
// object stays a child until the end of its frame).
int LiveChildCount(const eng::GameObject* row);
