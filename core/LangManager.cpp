/*
 * Picks the run's language once and serves texts by key from one dictionary per language. Creating
 * the manager sets the index and fills the table; getLang reads both, while fixed labels use the
 * index alone to choose among their own strings.
 */
#include "core/LangManager.h"

#include <stdexcept>

#include "platform/store/prefs.h"
#include "platform/ui/ui.h"

eng::WorldStatic<eng::Ref<LangManager>> LangManager::LM;
eng::WorldStatic<int> LangManager::LangType{0};

// On a Korean device a stored 3 still gives Spanish, while a stored 7 or -1 gives Korean.
int LangManager::ChooseLanguage(int stored, eng::SystemLanguage device) {
  // The game itself writes only 0..4; anything else in the store (an old or
  // edited file) would index past the tables, so it counts as "no choice".
  if (stored >= 0 && stored < kLanguageCount) return stored;
  switch (device) {
    case eng::SystemLanguage::Korean:
      return 1;
    case eng::SystemLanguage::Japanese:
      return 2;
    case eng::SystemLanguage::Spanish:
      return 3;
    case eng::SystemLanguage::Thai:
      return 4;
    default:
      return 0;
  }
}

void LangManager::onCreate() {
  LM = this;
  LangType = ChooseLanguage(store::Prefs::getInt("LangType", -1), eng::device().language);
  BuildTable();
}

// The new table replaces the old one only when complete, so a duplicate key throws and leaves Lang
// as it was.
void LangManager::BuildTable() {
  auto table = std::make_shared<Table>();
  for (int lang = 0; lang < kLanguageCount; ++lang) {
    for (const LangRow& row : LangRows()) {
      if (!(*table)[lang].emplace(row.key, row.text[lang]).second)
        throw std::logic_error(eng::cat("text key \"", row.key, "\" is in the table twice"));
    }
  }
  Lang = std::move(table);
}

std::string LangManager::getLang(const std::string& key) {
  if (!Lang) BuildTable();
  int lang = LangType;
  if (lang < 0 || lang >= kLanguageCount) lang = 0;
  const auto& dict = (*Lang)[lang];
  auto it = dict.find(key);
  if (it == dict.end()) throw std::out_of_range(eng::cat("no text for key \"", key, "\""));
  return it->second;
}

void LangManager::LangChange(int n) {
  LangType = n;
  store::Prefs::setInt("LangType", n);
  store::Prefs::save();
  eng::loadScene(0);
}

void LangLabel::onStart() {
  auto* label = getComponent<ui::Label>();
  if (!label || lang.empty()) return;
  int n = LangManager::LangType;
  // The list is not empty here, so size() - 1 cannot wrap. With two texts, index 1 takes the
  // second and index 3 falls back to the first.
  size_t i = (n < 0 || static_cast<size_t>(n) > lang.size() - 1) ? 0 : static_cast<size_t>(n);
  label->setText(lang[i]);
}
