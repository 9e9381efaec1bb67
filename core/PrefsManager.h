// The storage key names of the player whose data the game reads and writes.
//
// Per-player entries of the encrypted store are named by the guest id followed
// by a fixed suffix. Until the login has run the names are the placeholders
// below ("?1Gold", ...); the guest login sets them with LoadPrefsImsi. The
// state is per world, so several headless clients in one process keep their
// own players apart.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/engine.h"

class PrefsManager : public eng::Component {
 public:
  static eng::WorldStatic<eng::Ref<PrefsManager>> PM;  // the instance, set when it starts
  static eng::WorldStatic<std::string> PrefsKey;       // key prefix: the guest id
  static eng::WorldStatic<std::string> PrefsGold;      // PrefsKey + "Gold"
  static eng::WorldStatic<std::string> PrefsLv;        // PrefsKey + "Lv"
  static eng::WorldStatic<std::string> Prefsex;        // PrefsKey + "ex"
  static eng::WorldStatic<std::string> PrefsCL;        // PrefsKey + "CharacterList"
  static eng::WorldStatic<std::string> PlayerName;     // the player's current display name

  // What the stored nickname and channel hold when there is none; a name that
  // would be stored as "" or "none" reads back as no name at all.
  static constexpr const char* kNone = "none";
  static bool IsNoName(std::string_view name) { return name.empty() || name == kNone; }

  void onStart() override;

  // Makes the guest id the prefix of every per-player key.
  void LoadPrefsImsi(const std::string& imsi);
  // The account-login path: the key names keep their values.
  void LoadPrefsAccount();

  ENG_METHODS(PrefsManager, ENG_METHOD(LoadPrefsImsi), ENG_METHOD(LoadPrefsAccount))
};
