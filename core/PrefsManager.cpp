/*
 * Holds the store key names of the current player and switches them to a guest id. LoadPrefsImsi
 * has to run before that player's entries are read or written.
 */
#include "core/PrefsManager.h"

eng::WorldStatic<eng::Ref<PrefsManager>> PrefsManager::PM;
eng::WorldStatic<std::string> PrefsManager::PrefsKey{std::string("?")};
eng::WorldStatic<std::string> PrefsManager::PrefsGold{std::string("?1Gold")};
eng::WorldStatic<std::string> PrefsManager::PrefsLv{std::string("?1Lv")};
eng::WorldStatic<std::string> PrefsManager::Prefsex{std::string("?1ex")};
eng::WorldStatic<std::string> PrefsManager::PrefsCL{std::string("?1CharacterList")};
eng::WorldStatic<std::string> PrefsManager::PlayerName{std::string("X")};

void PrefsManager::onStart() {
  PM = eng::Ref<PrefsManager>(this);
}

// An id of "42" gives "42Gold". PrefsKey changes along with the full names because other code
// joins it with suffixes of its own, such as "Nick".
void PrefsManager::LoadPrefsImsi(const std::string& imsi) {
  PrefsKey = imsi;
  PrefsGold = imsi + "Gold";
  PrefsLv = imsi + "Lv";
  Prefsex = imsi + "ex";
  PrefsCL = imsi + "CharacterList";
}

void PrefsManager::LoadPrefsAccount() {}
