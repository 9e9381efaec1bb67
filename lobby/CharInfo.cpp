/*
 * Turns a slot's character JSON into what its roster card shows. setting parses the record, passes
 * the raw text to the model builder, and fills the text block and rating through static helpers
 * that need only a character. The Shown functions add the grade's bonus at display time, so the
 * record keeps its base numbers.
 */
#include "lobby/CharInfo.h"

#include <algorithm>

#include "core/GameManager.h"
#include "core/LangManager.h"
#include "lobby/Skinparts.h"
#include "lobby/character.h"
#include "match/skills/SkillManager.h"

namespace {

std::string text(const std::string& key) {
  if (!LangManager::LM) return key;
  return LangManager::LM->getLang(key);
}

}  // namespace

// The skill texts of the catalogue; a roster without one (or an id it does not
// know, from a damaged record) shows the skill by its id.
std::string CharInfo::SkillName(int id) {
  if (SkillManager::SM && id >= 1 && id <= SkillManager::kSkillCount)
    return SkillManager::SM->getSkillLang(id);
  return eng::cat("[ffffff]Skill ", id);
}

std::string CharInfo::SkillDescription(int id) {
  if (SkillManager::SM && id >= 1 && id <= SkillManager::kSkillCount)
    return SkillManager::SM->getSkillinfo(id);
  return "";
}

int CharInfo::ShownHp(const character& c) {
  // The bonus starts at grade 8 and the cap comes last: there 3 shows as 4, while 5 stays 5.
  int h = c.hp + (c.grade > 7 ? 1 : 0);
  return std::min(h, 5);
}

float CharInfo::ShownSpeed(const character& c) {
  return c.speed + static_cast<float>(c.grade) * 0.0313f;
}

float CharInfo::ShownView(const character& c) {
  return c.view + static_cast<float>(c.grade) * 0.05f;
}

std::string CharInfo::ShortNumber(float v) {
  std::string s = FormatSingle(v);
  // Cuts, not rounds: speed 1.0 at grade 5 is 1.1565 and shows as 1.15.
  if (s.size() > 4) s.resize(4);
  return s;
}

std::string CharInfo::InfoText(const character& c) {
  std::string out = text("menu_skill") + "\n";
  int lines = 0;
  for (int id : {c.skill1, c.skill2, c.skill3}) {
    if (id <= 0) continue;
    out += SkillName(id) + "\n";
    ++lines;
  }
  if (lines == 0) {
    out += text("menu_none") + "\n";
    lines = 1;
  }
  // Pads to three skill lines, the none line counting as one, so the hit points below stay on the
  // same line.
  for (; lines < 3; ++lines) out += "\n";

  int h = ShownHp(c);
  out += text("menu_hp");
  if (h >= 4) out += "[FF6C6C]";
  out += eng::cat(h, "[FFFFFF]\n");
  out += text("speed") + ShortNumber(ShownSpeed(c)) + "\n";
  out += text("view") + ShortNumber(ShownView(c)) + "\n";
  if (c.weapon > 0) out += text("menu_weapon");
  if (c.shield > 0) out += text("menu_shield");
  return out;
}

int CharInfo::Rank(const character& c) {
  // Counts the base hp, not the shown one: skill1 and skill2 set, hp 2 and a weapon give 1 + 2 + 2
  // + 1 = 6 when view and speed stay under their limits.
  int r = (c.skill1 > 0) + 2 * (c.skill2 > 0) + 3 * (c.skill3 > 0) + c.hp + (ShownView(c) > 4.6f) +
          (ShownSpeed(c) > 1.0f) + (c.weapon > 0) + (c.shield > 0);
  return std::min(r, 8);
}

void CharInfo::setting(const std::string& s, int slotNumber) {
  uniqekey = eng::R(0, 100000);
  rank = 0;
  slot = slotNumber;
  if (s == kEmpty) {
    info = charstring = kEmpty;
    if (Grade) Grade->transform().destroyChildren();
    if (sp) sp->setSkin(9999, 0, 0, 9999, 9999, 9999, 9999, 0, 0);
    return;
  }

  character c;
  if (!character::fromJson(s, c)) {
    eng::logWarning(eng::cat("roster: slot ", slotNumber, " holds a record that does not parse (", s.size(),
                             " bytes); its card shows the default character"));
    c = character{};
  }
  // Kept even when the text did not parse, so that RefreshCharList finds the card up to date and
  // does not set it again.
  charstring = s;
  if (sp) sp->setSkin(s);
  info = InfoText(c);
  rank = Rank(c);

  if (!Grade) return;
  // The old badge goes even when grade 0 brings no new one.
  Grade->transform().destroyChildren();
  if (c.grade >= 1 && c.grade <= 8) {
    if (eng::GameObject* badge =
            world().instantiate(eng::cat("Player/Grade/", c.grade), &Grade->transform())) {
      badge->transform().setLocalPosition({0, 15, 0});
      badge->transform().setLocalScale({120, 120, 120});
    }
  }
}
