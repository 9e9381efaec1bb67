// The roster's gold-priced actions: the draw (100 gold), the grade-up (50 gold)
// and the delete (500 gold back for a character with skill 35). The draw and the
// grade-up take the gold at the press and resolve 1.5 s later; pick and gra keep
// a second press from starting a second resolution meanwhile.
#include <charconv>
#include <string_view>

#include "core/GameManager.h"
#include "core/LangManager.h"
#include "core/SoundManager.h"
#include "core/UI_AlertText.h"
#include "core/ViewManager.h"
#include "lobby/CharacterManager.h"
#include "lobby/Trigger_CharSelect.h"
#include "platform/ui/ui.h"

namespace {

std::string text(const std::string& key) {
  if (!LangManager::LM) return key;
  return LangManager::LM->getLang(key);
}

void show(const std::string& shown) {
  if (ViewManager::VM && ViewManager::VM->AlertText) ViewManager::VM->AlertText->addText(shown, 2);
}

void alert(const std::string& key) {
  show(text(key));
}

int gold() {
  return GameManager::GM ? GameManager::GM->getGold() : 0;
}

void addGold(int amount) {
  if (GameManager::GM) GameManager::GM->addGold(amount);
}

void restart(const eng::Ref<eng::ParticleSystem>& effect) {
  if (!effect) return;
  if (effect->isPlaying()) effect->stop();
  effect->play();
}

void play(const eng::AudioClip* SoundManager::*clip) {
  if (SoundManager* sm = SoundManager::SM.get().get()) sm->PlayAudio(sm->*clip);
}

}  // namespace

// A drawn float cut (not rounded) to one decimal digit: 4.87 gives 4.8. The cut
// is made on the float's decimal text (the shortest one that reads back as the
// same float), which is the number the float stands for: 4.2f is 4.2 and stays
// 4.2, while 4.2999997f, the float just below 4.3f, gives 4.2.
float CharacterManager::OneDecimal(float f) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::fixed);
  if (ec != std::errc()) return f;
  std::string_view shown(buf, static_cast<size_t>(end - buf));
  if (size_t dot = shown.find('.'); dot != std::string_view::npos && shown.size() > dot + 2)
    shown = shown.substr(0, dot + 2);
  float cut = f;
  std::from_chars(shown.data(), shown.data() + shown.size(), cut);
  return cut;
}

void CharacterManager::clearContact() {
  if (Selecter) Selecter->c = nullptr;
}

int CharacterManager::RandomSkill() {
  return eng::R(1, SKILL_COUNT);
}

int CharacterManager::RandomOtherSkill(int s1, int s2) {
  int s = RandomSkill();
  while (s == s1 || s == s2) s = RandomSkill();
  return s;
}

// ---- draw ----

void CharacterManager::CharPick() {
  if (!pick) return;
  if (!Writable()) {
    alert("menu_pick_full");  // no slot can take a new character
    return;
  }
  if (gold() < kPickCost) {
    alert("menu_needmoney");
    return;
  }
  if (getcharcount() >= CharSlots::kSlots) {
    alert("menu_pick_full");
    return;
  }
  if (!SP && tran) SP = tran->gameObject().getComponentInParent<ui::SpringPanel>();
  if (SP) SP->setEnabled(false);
  if (tran) {
    eng::Transform& grid = tran->transform();
    eng::Vec3 p = grid.localPosition();
    p.y = static_cast<float>(FirstEmptySlot()) * Trigger_CharSelect::kCardSpacing;
    grid.setLocalPosition(p);
  }
  if (Selecter) {
    eng::Transform& frame = Selecter->transform();
    if (eng::GameObject* effect = world().instantiate("UI/Pickga", frame.position(), eng::Quat{}, &frame)) {
      effect->transform().setLocalScale({1, 1, 1});
      effect->transform().setLocalPosition({0, 0, -100});
    }
  }
  pick = false;
  addGold(-kPickCost);
  invoke("CharPickget", kResultDelay);
}

character CharacterManager::DrawCharacter(int level) {
  character c;
  c.head = eng::R(0, HEAD_COUNT);
  c.hair = eng::R(0, HAIR_COUNT);
  c.chest = eng::R(0, CHEST_COUNT);
  c.body = eng::R(0, BODY_COUNT);
  c.arm = eng::R(0, ARM_COUNT);
  c.leg = eng::R(0, LEG_COUNT);
  c.view = OneDecimal(eng::F(4.2f, 5.0f));
  c.acc = eng::R(1, 100) <= 25 ? eng::R(0, ACC_COUNT) : 0;
  c.weapon = eng::R(1, 100) <= 12 ? eng::R(0, WEAPON_COUNT) : 0;
  c.shield = eng::R(1, 100) <= 12 ? eng::R(0, SHIELD_COUNT) : 0;
  c.hp = 1;
  c.grade = 0;
  if (eng::R(1, 100) <= 50) {
    c.hp = 2;
    if (eng::R(1, 100) <= 20) {
      c.hp = 3;
      if (eng::R(1, 100) <= 7) {
        c.hp = 4;
        if (eng::R(1, 100) <= 2) c.hp = 5;
      }
    }
  }
  if (eng::F(1, 100) <= 70) {
    c.skill1 = RandomOtherSkill(0, 0);
    if (eng::F(1, 100) <= 15) {
      c.skill2 = RandomOtherSkill(c.skill1, 0);
      if (eng::F(1, 100) <= 8 && level >= 20) c.skill3 = RandomOtherSkill(c.skill1, c.skill2);
    }
  }
  c.speed = OneDecimal(eng::F(0.8f, 1.11f));
  return c;
}

void CharacterManager::CharPickget() {
  if (SoundManager::SM) SoundManager::SM->PickChar();
  character c = DrawCharacter(GameManager::GM ? GameManager::GM->getLevel() : 1);
  pickslot = AddChar(c.toJson());
  RefreshCharList();
  pick = true;
  clearContact();
}

// ---- grade-up ----

void CharacterManager::CharGrade() {
  if (gra) {
    if (CurrentChar == "none") {
      alert("select_char");
    } else if (!Writable()) {
      show(kReadOnlyText);
    } else if (gold() < kGradeCost) {
      alert("menu_needmoney");
    } else {
      gra = false;
      restart(Grade);
      play(&SoundManager::Grade);
      addGold(-kGradeCost);
      invoke("CharGradeResult", kResultDelay);
    }
  }
  if (GameManager::GM) GameManager::GM->CloseGradePanel();
}

void CharacterManager::CharGradeResult() {
  int slot = Selecter ? Selecter->CurruntSlot : -1;
  character c;
  if (!character::fromJson(GetCharSlot(slot), c)) {
    // The list was scrolled to an empty slot meanwhile: nothing to grade, so
    // the gold goes back and the button works again.
    eng::logInfo(
        eng::cat("roster: no character in slot ", slot, " to grade; the ", kGradeCost, " gold are returned"));
    addGold(kGradeCost);
    clearContact();
    gra = true;
    return;
  }
  if (c.grade >= kMaxGrade) {
    restart(Fail);
    clearContact();
    gra = true;
    play(&SoundManager::GradeFail);
    return;
  }
  int r = eng::R(0, 100);
  if (r < 71 - 3 * c.grade) {
    restart(Sucess);
    c.grade += 1;
    play(&SoundManager::GradeSucess);
  } else {
    restart(Fail);
    c.grade = 0;
    play(&SoundManager::GradeFail);
  }
  clearContact();
  gra = true;
  SetCharSlot(c.toJson(), slot);
}

// ---- delete ----

void CharacterManager::deletechar(int slot) {
  Roster r = load();
  if (CurrentChar == "none") return;
  if (!r.writable) {
    show(kReadOnlyText);  // nothing is deleted, so nothing is paid back
    return;
  }
  skk = character{};
  if (std::string* s = r.slots.slot(slot)) {
    if (!character::fromJson(*s, skk)) skk = character{};
    *s = "none";
  }
  if (skk.skill1 == kRefundSkill || skk.skill2 == kRefundSkill || skk.skill3 == kRefundSkill)
    addGold(kRefundGold);
  clearContact();
  write(r);
}
