/*
 * Fills menu labels from stored values and the game manager when their objects are enabled, and
 * answers small show and hide hooks. Stored numbers are read under the current player's key
 * prefix, and captions go through the language table.
 */
#include "core/MenuPanels.h"

#include "core/GameManager.h"
#include "core/LangManager.h"
#include "core/PrefsManager.h"
#include "platform/store/prefs.h"
#include "platform/ui/ui.h"

using store::SecurePrefs;

namespace {

std::string text(const std::string& key) {
  if (!LangManager::LM) return key;
  return LangManager::LM->getLang(key);
}

int stored(const std::string& suffix, int def) {
  return SecurePrefs::GetInt(PrefsManager::PrefsKey.get() + suffix, def);
}

void put(const eng::Ref<ui::Label>& label, const std::string& s) {
  if (label) label->setText(s);
}

// A best time: "-" when there is none (10000 s or more), else the seconds.
std::string bestTime(const std::string& suffix) {
  // The default lies just above the limit tested below, so a stage without a stored time shows
  // "-".
  int t = stored(suffix, 10000);
  return t > 9999 ? "-" : eng::cat(t, text("sec"));
}

}  // namespace

void MyInfo::onEnable() {
  if (GameManager::GM) {
    int level = GameManager::GM->getLevel();
    // The bonus is 0.05 percent for each level above the first: level 21 gives 1 percent.
    put(L, eng::cat("Level.", level, "\n", text("infolevel1"), "\n+",
                    FormatSingle(static_cast<float>(level - 1) * 0.05f), "%"));
    put(Level, eng::cat(level));
  }
  const eng::Ref<ui::Label>* clears[] = {&C1, &C2, &C3};
  const eng::Ref<ui::Label>* times[] = {&CT1, &CT2, &CT3};
  for (int i = 0; i < 3; ++i) {
    // The pass with i = 0 reads StageClear5 and StageTime5 into C1 and CT1.
    int stage = 5 + i;
    put(*clears[i], eng::cat(stored(eng::cat("StageClear", stage), 0), text("count")));
    put(*times[i], bestTime(eng::cat("StageTime", stage)));
  }
  put(C4, eng::cat(stored("MazeClear", 0), text("count")));
  put(CT4, bestTime("MazeTime"));
  put(Name, PrefsManager::PlayerName.get());
}

void UI_NameGold::onEnable() {
  // Reads the same key with the same default as GameManager::NickChange, so both work out the same
  // price.
  if (auto* label = getComponent<ui::Label>())
    label->setText(eng::cat("x", GameManager::kRenameCost * stored("NickCount", 1)));
}

void UI_NameIcon::setActive() {
  if (NamePanel) NamePanel->setActive(true);
}

void UI_NameIcon::setActivefalse() {
  if (NamePanel) NamePanel->setActive(false);
}

void UI_NickChane::setDimiss() {
  gameObject().setActive(false);
}

void UI_Input::onStart() {
  if (auto* label = getComponent<ui::Label>()) label->singleLine = true;
}

void IPhonDelete::onStart() {
  eng::Platform p = eng::device().platform;
  // On any platform other than these two both halves are false, and the object goes whatever its
  // flag.
  bool keep = (p == eng::Platform::Android && !iphoneicon) || (p == eng::Platform::IPhone && iphoneicon);
  if (!keep) eng::destroy(&gameObject());
}
