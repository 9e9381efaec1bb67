/*
 * Keeps a map of typed values for each world and reads and writes it without touching the disk
 * until a save. Reads and writes reach that map through one per-world slot, which open,
 * openInMemory and close swap or clear. The encrypted calls cipher the entry name and the value,
 * then go through the same map, so one save writes both kinds. Their keys sit in separate state
 * shared by the whole process and guarded by a mutex. The host opens a world's store before use;
 * opening reads the file, salvages a damaged one or falls back to a read-only store.
 */
#include "platform/store/prefs.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>

#include "platform/engine/world.h"
#include "platform/settings/settings.h"
#include "platform/store/prefs_file.h"
#include "platform/store/secure_codec.h"

namespace store {

namespace {

// One world's plain store.
struct Store {
  Entries entries;
  Aside aside;                  // entries of a damaged file that did not read, carried along
  std::filesystem::path file;   // empty: memory only
  bool memoryByChoice = false;  // openInMemory: save succeeds without a file
  // Also set when the path is not a regular file, or when a damaged file could not be kept or
  // moved aside. Nothing clears it; only opening again brings a new Store.
  bool readOnly = false;        // the file could not be read at open
  bool warnedUnsaved = false;
};

eng::WorldStatic<std::shared_ptr<Store>> g_store;

// Makes a store on first use, with no file and memoryByChoice false, which is the state in which
// save refuses. The reference is good until open, openInMemory or close changes the slot.
Store& current() {
  auto& s = g_store.get();
  if (!s) s = std::make_shared<Store>();
  return *s;
}

// Gives nullptr both for a missing key and for an entry of another type, so getInt on a float
// entry returns the caller's default. The pointer leads into the map itself: overwriting or
// erasing the entry ends its use.
template <class T>
const T* lookup(const std::string& key) {
  Store& s = current();
  auto it = s.entries.find(key);
  return it == s.entries.end() ? nullptr : std::get_if<T>(&it->second);
}

// Builds a free name beside the file from the UTC time. If prefs.json.damaged- plus the stamp is
// taken, as when two files are set aside within one second, "-1" is added, then "-2", and so on.
std::filesystem::path asideName(const std::filesystem::path& file) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  std::filesystem::path base = file;
  base += std::string(".damaged-") + stamp;
  std::filesystem::path candidate = base;
  std::error_code ec;
  for (int i = 1; std::filesystem::exists(candidate, ec); ++i) {
    candidate = base;
    candidate += "-" + std::to_string(i);
  }
  return candidate;
}

// ---- the encrypted store's keys, read once from the settings ----
struct SecureState {
  std::mutex mutex;
  // Set before the settings are read, so a failed attempt counts too: later changes to the
  // settings are not seen until testing::clear.
  bool tried = false;
  std::optional<secure::Keys> keys;
  bool reported = false;
  std::function<secure::Block()> ivSource;
};

SecureState& secureState() {
  static SecureState s;
  return s;
}

// The result points into the shared state and is used after the lock is released. useKeys rewrites
// the keys it leads to, and clear removes them.
const secure::Keys* secureKeys() {
  SecureState& s = secureState();
  std::lock_guard lock(s.mutex);
  if (!s.tried) {
    s.tried = true;
    secure::Keys k;
    if (secure::makeKeys(settings::get<std::string>("store.keyText", ""),
                         settings::get<std::string>("store.keyNameIv", ""), k))
      s.keys = k;
  }
  if (!s.keys && !s.reported) {
    s.reported = true;
    eng::logError(
        "secure store: the settings \"store.keyText\" (16 letters) and \"store.keyNameIv\" (16 bytes) are "
        "missing or invalid; encrypted entries cannot be read or written");
  }
  return s.keys ? &*s.keys : nullptr;
}

bool nextValueIv(secure::Block& iv) {
  std::function<secure::Block()> source;
  {
    SecureState& s = secureState();
    std::lock_guard lock(s.mutex);
    // The source is copied under the lock and called outside it, so a source that itself needs
    // this mutex, which is not recursive, does not deadlock.
    source = s.ivSource;
  }
  if (source) {
    iv = source();
    return true;
  }
  return secure::randomIv(iv);
}

// isInt chooses which of i and str is encoded; the other is ignored. Every failure returns before
// setString, so an older entry under the same key stays as it was.
void secureWrite(const std::string& key, bool isInt, int i, const std::string& str) {
  const secure::Keys* keys = secureKeys();
  if (!keys) return;
  secure::Block iv;
  if (!nextValueIv(iv)) {
    eng::logError("secure store: no random bytes for an IV; the entry was not written");
    return;
  }
  // The name takes no per-write IV: it has to come out the same at each call, or later reads could
  // not find the entry. Only the value uses the new IV.
  std::string name = secure::cipherKeyName(*keys, key);
  std::string value = isInt ? secure::encodeInt(*keys, i, iv) : secure::encodeString(*keys, str, iv);
  if (name.empty() || value.empty()) {
    eng::logError("secure store: the cipher failed; the entry was not written");
    return;
  }
  Prefs::setString(name, value);
}

// The stored text of an encrypted entry; "" when there is none (as a missing entry reads).
std::optional<std::string> secureStored(const std::string& key) {
  // Two kinds of nothing are kept apart: nullopt means no keys, which callers report as
  // Unreadable, while "" goes on to the decoder.
  const secure::Keys* keys = secureKeys();
  if (!keys) return std::nullopt;
  const std::string* text = lookup<std::string>(secure::cipherKeyName(*keys, key));
  return text ? *text : std::string();
}

}  // namespace

// ---- plain store ----

int Prefs::getInt(const std::string& key, int def) {
  const int* v = lookup<int>(key);
  return v ? *v : def;
}

float Prefs::getFloat(const std::string& key, float def) {
  const float* v = lookup<float>(key);
  return v ? *v : def;
}

std::string Prefs::getString(const std::string& key, const std::string& def) {
  const std::string* v = lookup<std::string>(key);
  return v ? *v : def;
}

void Prefs::setInt(const std::string& key, int value) {
  // Assigning replaces the type along with the value: after setInt on a string entry, getString
  // gives its default.
  current().entries[key] = value;
}

void Prefs::setFloat(const std::string& key, float value) {
  if (!std::isfinite(value)) {
    eng::logWarning("prefs: \"" + key + "\" not set: the value is not a finite number");
    return;
  }
  current().entries[key] = value;
}

void Prefs::setString(const std::string& key, const std::string& value) {
  current().entries[key] = value;
}

bool Prefs::hasKey(const std::string& key) {
  return current().entries.count(key) != 0;
}

void Prefs::deleteKey(const std::string& key) {
  current().entries.erase(key);
}

bool Prefs::save() {
  Store& s = current();
  // An empty path has two meanings: a store made by openInMemory reports success, one made on
  // first use reports failure and warns once.
  if (s.file.empty()) {
    if (s.memoryByChoice) return true;
    if (!s.warnedUnsaved) {
      s.warnedUnsaved = true;
      eng::logWarning("prefs: this world's store was never opened; nothing is saved");
    }
    return false;
  }
  if (s.readOnly) {
    eng::logError("prefs: not saved: the store file could not be read when it was opened");
    return false;
  }
  std::string error;
  // The whole store is written each time, with aside passed along so that entries that did not
  // read survive later saves. A failure leaves the map untouched, and a later save can try again.
  if (!replaceFileAtomically(s.file, writePrefsFile(s.entries, s.aside), &error)) {
    eng::logError("prefs: save failed: " + error);
    return false;
  }
  return true;
}

// ---- encrypted store ----

ReadStatus SecurePrefs::TryGetInt(const std::string& key, int& out) {
  auto stored = secureStored(key);
  if (!stored) return ReadStatus::Unreadable;
  // A stored value proves that the keys exist, so the pointer can be dereferenced here.
  return secure::decodeInt(*secureKeys(), *stored, out);
}

ReadStatus SecurePrefs::TryGetString(const std::string& key, std::string& out) {
  auto stored = secureStored(key);
  if (!stored) return ReadStatus::Unreadable;
  return secure::decodeString(*secureKeys(), *stored, out);
}

std::string SecurePrefs::KeepAside(const std::string& key) {
  const secure::Keys* keys = secureKeys();
  if (!keys) return "";
  const std::string* stored = lookup<std::string>(secure::cipherKeyName(*keys, key));
  if (!stored || stored->empty()) return "";
  const std::string text = *stored;
  Entries& entries = current().entries;
  for (int n = 1;; ++n) {
    std::string under = key + "Kept" + (n == 1 ? std::string() : std::to_string(n));
    // emplace leaves a taken name alone. For key "Gold", if "GoldKept" holds other text, the next
    // try is "GoldKept2"; if it holds the same text, "GoldKept" is returned and no second copy is
    // made. The ciphered text is copied without being decrypted, so an unreadable value can be
    // kept too.
    auto [it, added] = entries.emplace(secure::cipherKeyName(*keys, under), text);
    const std::string* held = std::get_if<std::string>(&it->second);
    if (added || (held && *held == text)) return under;
  }
}

int SecurePrefs::GetInt(const std::string& key, int def) {
  int v = def;
  return TryGetInt(key, v) == ReadStatus::Ok ? v : def;
}

std::string SecurePrefs::GetString(const std::string& key, const std::string& def) {
  std::string v;
  return TryGetString(key, v) == ReadStatus::Ok ? v : def;
}

void SecurePrefs::SetInt(const std::string& key, int value) {
  secureWrite(key, true, value, {});
}

void SecurePrefs::SetString(const std::string& key, const std::string& value) {
  secureWrite(key, false, 0, value);
}

void SecurePrefs::Save() {
  // Encrypted entries live in the plain store's map, so this writes the plain entries as well.
  Prefs::save();
}

// The first call may read the settings and log the error about missing keys.
bool secureReady() {
  return secureKeys() != nullptr;
}

namespace secure::testing {
// An empty function brings back random IVs.
void setValueIvSource(std::function<Block()> source) {
  SecureState& s = secureState();
  std::lock_guard lock(s.mutex);
  s.ivSource = std::move(source);
}
bool useKeys(std::string_view keyText, std::string_view ivResource) {
  Keys k;
  // Keys are made in a local first, so invalid input leaves the keys in use unchanged.
  if (!makeKeys(keyText, ivResource, k)) return false;
  SecureState& s = secureState();
  std::lock_guard lock(s.mutex);
  // Without this the next secureKeys call would read the settings and could replace these keys.
  s.tried = true;
  s.keys = k;
  return true;
}
void clear() {
  SecureState& s = secureState();
  std::lock_guard lock(s.mutex);
  s.tried = false;
  s.keys.reset();
  s.reported = false;
  s.ivSource = nullptr;
}
}  // namespace secure::testing

// ---- opening ----

std::filesystem::path dataDir() {
  std::string configured = settings::get<std::string>("store.dataDir", "");
  if (!configured.empty()) return configured;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is passed over, while a relative "store.dataDir" is taken as given.
  // With neither variable usable, the last fallback is relative to the working directory.
  if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) return std::filesystem::path(xdg) / "mazerace";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::filesystem::path(home) / ".local" / "share" / "mazerace";
  return std::filesystem::path(".") / "mazerace-data";
}

// Fills a new Store on the side and installs it at the end whatever the outcome, so a failed open
// also replaces the world's earlier store. Each branch that sets ok to false also sets readOnly. A
// non-empty error alone does not mean failure: a salvaged file leaves ok true.
OpenReport open(eng::World& world, const std::filesystem::path& dir) {
  OpenReport report;
  auto s = std::make_shared<Store>();
  s->file = dir / kFileName;
  std::error_code ec;
  if (std::filesystem::is_directory(dir, ec)) report.leftoversRemoved = removeLeftoverTemporaries(s->file);
  // A missing file is not an error here: ec stays clear, no branch below applies, and the store
  // starts empty and writable with loaded false.
  bool exists = std::filesystem::exists(s->file, ec);
  if (ec) {
    report.ok = false;
    report.error = "cannot look for " + s->file.string() + ": " + ec.message();
    s->readOnly = true;
  } else if (exists && !std::filesystem::is_regular_file(s->file, ec)) {
    report.ok = false;
    report.error = s->file.string() + " is not a file";
    s->readOnly = true;
  } else if (exists) {
    std::ifstream in(s->file, std::ios::binary);
    std::stringstream text;
    if (in) text << in.rdbuf();
    // An empty file sets the fail bit on text, not on in, so it does not count as unreadable. It
    // goes on as "" and comes back as Unusable.
    if (!in || in.bad()) {
      report.ok = false;
      report.error = "cannot read " + s->file.string();
      s->readOnly = true;
    } else {
      FileRead read = readPrefsFile(text.str());
      if (read.state == FileRead::Whole) {
        s->entries = std::move(read.entries);
        s->aside = std::move(read.aside);
        report.loaded = true;
      } else if (read.state == FileRead::Salvaged) {
        // The file as found is kept first; only then may the salvaged entries
        // replace it.
        std::filesystem::path aside = asideName(s->file);
        std::string why;
        // This writes a copy instead of renaming, so the store file stays at its path until the
        // salvaged text replaces it. A crash between the two writes still leaves a file to open.
        if (!replaceFileAtomically(aside, text.str(), &why)) {
          // The entries that read are used, but nothing may replace the file.
          report.ok = false;
          report.error = s->file.string() + " is damaged (" + read.why + ") and could not be kept aside (" +
                         why + "); it is left as it is and the store is read-only";
          s->entries = std::move(read.entries);
          s->aside = std::move(read.aside);
          s->readOnly = true;
        } else {
          s->entries = std::move(read.entries);
          s->aside = std::move(read.aside);
          report.loaded = true;
          report.movedAside = aside;
          report.setAside = read.setAside;
          report.error = eng::cat(s->file.string(), " is damaged (", read.why, "); ", s->entries.size(),
                                  " entries were read, ", read.setAside,
                                  " did not read and are kept in its "
                                  "\"aside\"; the file as found is kept as ",
                                  aside.string());
          // A failure here leaves ok true and the store writable: the copy already exists, so a
          // later save may replace the damaged file.
          if (!replaceFileAtomically(s->file, writePrefsFile(s->entries, s->aside), &why))
            report.error += "; the salvaged entries could not be saved yet: " + why;
        }
      } else {
        std::filesystem::path aside = asideName(s->file);
        // Nothing was taken from this file, so a rename is enough. It frees the path, and the next
        // save creates a new file there.
        std::filesystem::rename(s->file, aside, ec);
        if (ec) {
          // Kept in place and never overwritten: the store cannot save.
          report.ok = false;
          report.error = s->file.string() + " is damaged (" + read.why +
                         ") and could not be moved aside: " + ec.message();
          s->readOnly = true;
        } else {
          report.movedAside = aside;
          report.error = s->file.string() + " is damaged (" + read.why + "); kept as " + aside.string();
        }
      }
    }
  }
  // Logged before the store is moved into the slot, because the messages still use s->file.
  if (!report.error.empty()) world.writeLog(eng::LogLevel::Error, "prefs: " + report.error);
  if (report.leftoversRemoved > 0)
    world.writeLog(eng::LogLevel::Info,
                   eng::cat("prefs: removed ", report.leftoversRemoved,
                            " temporary files that killed saves left beside ", s->file.string()));
  // g_store is looked up through the current world, so the given world must be made current before
  // the slot is set.
  eng::World::Scope scope(world);
  g_store.get() = std::move(s);
  return report;
}

void openInMemory(eng::World& world) {
  auto s = std::make_shared<Store>();
  s->memoryByChoice = true;
  eng::World::Scope scope(world);
  g_store.get() = std::move(s);
}

// A later read or write in this world makes a new, unopened store, whose save returns false.
void close(eng::World& world) {
  eng::World::Scope scope(world);
  g_store.get().reset();
}

}  // namespace store
