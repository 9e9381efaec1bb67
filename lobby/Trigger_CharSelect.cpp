#include "lobby/Trigger_CharSelect.h"

#include <cstdlib>

#include "core/LangManager.h"
#include "lobby/CharInfo.h"
#include "lobby/CharacterManager.h"
#include "lobby/character.h"
#include "platform/store/prefs.h"
#include "platform/ui/ui.h"

using store::SecurePrefs;

namespace {

std::string text(const std::string& key) {
  if (!LangManager::LM) return key;
  return LangManager::LM->getLang(key);
}

void show(const eng::Ref<eng::GameObject>& o, bool on) {
  if (o) o->setActive(on);
}

std::string skillEntry(int id) {
  return CharInfo::SkillName(id) + "-" + CharInfo::SkillDescription(id);
}

}  // namespace

void Trigger_CharSelect::onTriggerStay(eng::Collider& other) {
  if (c == &other) return;
  c = &other;
  if (!other.compareTag("Char")) return;
  CharInfo* card = other.getComponent<CharInfo>();
  if (!card) return;
  if (auto* animator = other.getComponent<eng::Animator>()) animator->setBool("Select", true);
  if (card->uniqekey == UNK) return;
  UNK = card->uniqekey;
  CurruntSlot = card->slot;

  if (card->charstring == CharInfo::kEmpty) {
    if (UL) UL->setText(text("menu_empty"));
    if (CM) CM->CurrentChar = "none";
    show(SkillInfoPan, false);
    show(SkillInfoArrow, false);
    if (UT) UT->sprite = "s0s";
    show(GradeButton, false);
    return;
  }

  // A record that does not parse is shown on its card as the default
  // character; that is also what is selected and raced with.
  character ch;
  const bool parsed = character::fromJson(card->charstring, ch);
  if (!parsed) ch = character{};
  if (CM) CM->CurrentChar = parsed ? card->charstring : ch.toJson();
  if (UL) UL->setText(card->info);
  if (UT) UT->sprite = eng::cat("s", card->rank, "s");
  SecurePrefs::SetInt("CharSelect", CurruntSlot - 1);
  SecurePrefs::Save();
  show(GradeButton, ch.grade < 8);

  if (ch.skill1 <= 0) {
    show(SkillInfoPan, false);
    show(SkillInfoArrow, false);
    return;
  }
  // Each entry is followed by a blank line; a missing second or third entry
  // is made up with line ends, so that the panel keeps its height.
  std::string info = skillEntry(ch.skill1);
  if (ch.skill2 <= 0) {
    info += "\n\n\n\n\n";
  } else {
    info += "\n\n" + skillEntry(ch.skill2);
    if (ch.skill3 > 0)
      info += "\n\n" + skillEntry(ch.skill3);
    else
      info += "\n\n\n\n";
  }
  if (SkillInfo) SkillInfo->setText(info);
  show(SkillInfoPan, false);
  show(SkillInfoArrow, true);
}

void Trigger_CharSelect::DeleteChar() {
  if (!CM) return;
  if (CM->getcharcount() <= 1) {
    show(DontLabel, true);
    invoke("DontLabelDismiss", 2);
    return;
  }
  if (deletetrue) {
    const int slot = CurruntSlot;
    CM->deletechar(slot);
    ReallyLabelDismiss();
    ShowNearestCharacter(slot);
    return;
  }
  show(ReallyLabel, true);
  deletetrue = true;
  invoke("ReallyLabelDismiss", 2);
}

void Trigger_CharSelect::ReallyLabelDismiss() {
  show(ReallyLabel, false);
  deletetrue = false;
}

void Trigger_CharSelect::DontLabelDismiss() {
  show(DontLabel, false);
}

void Trigger_CharSelect::InfoPanActive() {
  show(SkillInfoPan, true);
  show(SkillInfoArrow, false);
}

void Trigger_CharSelect::InfoPanDimiss() {
  show(SkillInfoPan, false);
  show(SkillInfoArrow, true);
}

void Trigger_CharSelect::InfoArrowDimiss() {
  show(SkillInfoArrow, false);
}

void Trigger_CharSelect::ShowNearestCharacter(int slot) {
  if (!Char) return;
  // The frame reads the emptied card at the next fixed step; the list then
  // glides on to the nearest character, the following one on a tie, so that a
  // start right after a delete has a character to start with.
  int best = 0;
  for (eng::Transform* t : Char->transform().children()) {
    const CharInfo* card = t->gameObject().getComponent<CharInfo>();
    if (!card || card->charstring == CharInfo::kEmpty) continue;
    int d = std::abs(card->slot - slot), bestD = std::abs(best - slot);
    if (best == 0 || d < bestD || (d == bestD && card->slot > best)) best = card->slot;
  }
  if (best == 0 || best == slot) return;
  const float position = static_cast<float>(best - 1) * kCardSpacing;
  if (auto* list = Char->getComponentInParent<ui::ScrollPanel>()) {
    list->springTo(position);
    return;
  }
  eng::Vec3 p = Char->transform().localPosition();
  p.y = position;
  Char->transform().setLocalPosition(p);
}

void Trigger_CharSelect::ScrollToSelected() {
  if (!Char) return;
  eng::Transform& t = Char->transform();
  eng::Vec3 p = t.localPosition();
  p.y = static_cast<float>(SecurePrefs::GetInt("CharSelect", 0)) * kCardSpacing;
  t.setLocalPosition(p);
}
