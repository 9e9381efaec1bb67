// The device's key-value preferences (plain) and the encrypted store on top of
// them, as game code calls them. Both act on the current world's store, which
// the host opens from the user's data directory (see store::open).
//
// Plain entries hold device settings. SecurePrefs keeps each entry as a ciphered
// key name mapped to a ciphered, Base64-encoded value in the same plain store.
// Nothing reaches the disk until save(); a save replaces the file atomically.
#pragma once

#include <string>

namespace store {

class Prefs {
 public:
  static int getInt(const std::string& key, int def = 0);
  static float getFloat(const std::string& key, float def = 0.0f);
  static std::string getString(const std::string& key, const std::string& def = "");
  static void setInt(const std::string& key, int value);
  static void setFloat(const std::string& key, float value);
  static void setString(const std::string& key, const std::string& value);
  static bool hasKey(const std::string& key);
  static void deleteKey(const std::string& key);
  // Writes the store to disk; false (and a logged error) when it could not.
  static bool save();
};

// What a checked read found.
enum class ReadStatus {
  Missing,     // no entry (or an entry of the other type)
  Ok,          // read and decrypted
  Unreadable,  // present but damaged or written with another key
};

class SecurePrefs {
 public:
  static int GetInt(const std::string& key, int def);
  static std::string GetString(const std::string& key, const std::string& def = "");
  static void SetInt(const std::string& key, int value);
  static void SetString(const std::string& key, const std::string& value);
  static void Save();
  // Reads that tell "missing" from "present but unreadable".
  static ReadStatus TryGetInt(const std::string& key, int& out);
  static ReadStatus TryGetString(const std::string& key, std::string& out);
};

}  // namespace store
