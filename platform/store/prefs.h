// The device's key-value preferences (plain) and the encrypted store on top of
// them, as game code calls them. Both act on the current world's store, which
// the host opens from the user's data directory (see store::open).
//
// Plain entries hold device settings. SecurePrefs keeps each entry as a ciphered
// key name mapped to a ciphered, Base64-encoded value in the same plain store.
// Nothing reaches the disk until save(); a save replaces the file atomically.
//
// Opening a world's store (the host, once per world, before its scenes load):
//   store::OpenReport r = store::open(world, store::dataDir());
//   if (!r.movedAside.empty()) ...   // the file was damaged; it is kept aside as it was found
// Each headless client of a test opens its own directory (or openInMemory).
// A world whose store was never opened gets an in-memory store on first use;
// its save() logs a warning once and reports false.
#pragma once

#include <filesystem>
#include <string>

namespace eng {
class World;
}

namespace store {

class Prefs {
 public:
  static int getInt(const std::string& key, int def = 0);
  static float getFloat(const std::string& key, float def = 0.0f);
  static std::string getString(const std::string& key, const std::string& def = "");
  static void setInt(const std::string& key, int value);
  // A value that is not finite is refused (logged): the file could not hold it.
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

// The encrypted store. Its key text and key-name IV are the settings
// "store.keyText" and "store.keyNameIv", read when it is first used; without
// them (see secureReady) reads give the default and writes are dropped, with
// one logged error. Unreadable entries read as the caller's default.
class SecurePrefs {
 public:
  static int GetInt(const std::string& key, int def);
  static std::string GetString(const std::string& key, const std::string& def = "");
  static void SetInt(const std::string& key, int value);
  static void SetString(const std::string& key, const std::string& value);
  static void Save();
  // Reads that tell "missing" from "present but unreadable"; out is changed only on Ok.
  static ReadStatus TryGetInt(const std::string& key, int& out);
  static ReadStatus TryGetString(const std::string& key, std::string& out);
  // Keeps key's stored entry aside, exactly as it stands, before a writer puts
  // a new value over one that cannot be read: under key + "Kept", or the first
  // of key + "Kept2", "Kept3", ... that is free (or already holds the same
  // text). The kept entry reads as the original would. Returns the key it is
  // kept under; "" when there is no entry (or no key material). Not saved.
  static std::string KeepAside(const std::string& key);
};

// ---- opening a world's store ----

// The preferences file inside a data directory.
inline constexpr const char* kFileName = "prefs.json";

struct OpenReport {
  bool ok = true;                    // false: the file exists but could not be read (store is read-only)
  bool loaded = false;               // a file was there and its entries (all, or those that read) were taken
  std::filesystem::path movedAside;  // where a damaged file is kept as it was found, or empty
  int setAside = 0;                  // entries of a damaged file that did not read (kept in its "aside")
  int leftoversRemoved = 0;          // temporary files of killed saves that were removed
  std::string error;                 // what went wrong, for the host's report
};

// The data directory: the setting "store.dataDir" when set (the --data-dir flag
// sets it), else $XDG_DATA_HOME/mazerace, else ~/.local/share/mazerace.
std::filesystem::path dataDir();

// Opens the world's store from dir/prefs.json (the directory is made at the
// first save). Temporary files that killed saves left beside it are removed
// first (those of saves still running stay). A damaged file is salvaged: it is
// kept aside as it was found, every entry that reads is taken, the others go
// to the file's "aside", and the salvaged file is saved at once. A text that is
// no preferences file at all (or of another version) is renamed aside and the
// store starts empty. Either is reported in the result and in the log. A file
// that cannot be read at all leaves the store empty and read-only, so that a
// save never replaces data that was not read.
OpenReport open(eng::World& world, const std::filesystem::path& dir);
// A store that lives only in memory; its save() succeeds and writes nothing.
void openInMemory(eng::World& world);
// Forgets the world's store (without saving).
void close(eng::World& world);

// The encrypted store's key material is in place (settings present and valid).
bool secureReady();

}  // namespace store
