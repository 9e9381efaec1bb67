// Localisation: the language of this run and the text table.
//
// The language is decided once when the manager is created: a stored choice
// ("LangType", 0..4) wins, otherwise the device language picks (Korean 1,
// Japanese 2, Spanish 3, Thai 4, anything else English 0). A language button
// stores its choice and restarts the program through the boot scene, so no
// label is ever re-translated in place.
//
// Every five-language list of the game is ordered by the language index:
// 0 English, 1 Korean, 2 Japanese, 3 Spanish, 4 Thai.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/engine.h"

class LangManager : public eng::Component {
 public:
  static constexpr int kLanguageCount = 5;
  using Table = std::array<std::unordered_map<std::string, std::string>, kLanguageCount>;

  static eng::WorldStatic<eng::Ref<LangManager>> LM;
  // The current language index; read directly by the other parts.
  static eng::WorldStatic<int> LangType;

  // The text table, one dictionary per language; null until built.
  std::shared_ptr<Table> Lang;

  void onCreate() override;

  // The text of a key in the current language. A key the table does not hold is
  // a programming error: it throws, and the operation that asked is abandoned.
  std::string getLang(const std::string& key);

  // Replaces the table with a fresh copy of the fixed texts.
  void BuildTable();

  // The language buttons: store the choice and restart through the boot scene.
  void LangChangeUS() { LangChange(0); }
  void LangChangeKR() { LangChange(1); }
  void LangChangeJP() { LangChange(2); }
  void LangChangeSP() { LangChange(3); }
  void LangChangeTH() { LangChange(4); }

  // The language a run starts in, from the stored "LangType" and the device
  // language. A stored value outside -1..4 counts as unset (-1).
  static int ChooseLanguage(int stored, eng::SystemLanguage device);

  ENG_METHODS(LangManager, ENG_METHOD(LangChangeUS), ENG_METHOD(LangChangeKR), ENG_METHOD(LangChangeJP),
              ENG_METHOD(LangChangeSP), ENG_METHOD(LangChangeTH))

 private:
  void LangChange(int n);
};

// A fixed label with its own texts in language order (English first); it may
// list fewer than five, and then shows the English text for the others.
class LangLabel : public eng::Component {
 public:
  std::vector<std::string> lang;
  void onStart() override;
};

// The fixed texts of the table, in language order.
struct LangRow {
  const char* key;
  std::array<const char*, LangManager::kLanguageCount> text;
};
const std::vector<LangRow>& LangRows();
