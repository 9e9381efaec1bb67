// The program's settings: one JSON object, read once at start-up and shared by
// every world of the process.
//
// Layers, each merged over the one before (objects key by key, anything else
// replaced whole):
//   1. the shipped file, share/mazerace/settings.json next to the program's
//      bin/ folder (the build copies config/settings.json there);
//   2. the per-install file, $XDG_CONFIG_HOME/mazerace/settings.json
//      (default ~/.config/mazerace/settings.json), when it exists;
//   3. the file named by --settings <file>;
//   4. values set by the program itself (command-line flags, tests).
//
// A read before init() loads layers 1 and 2 (tests get the shipped values).
// Keys are dotted paths ("server.userLimit"); a missing key or a value of the
// wrong type gives the caller's default, so any area adds keys without code
// here (a program that must refuse such a value uses the strict checks at the
// end). Values are never logged: some are secrets (the store's key text).
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace settings {

// Loads the layers above and takes the flags it knows out of argv:
//   --settings <file>   one more settings file (layer 3)
//   --data-dir <dir>    sets "store.dataDir"
// Unknown arguments stay in argv (argc is updated). False when a file that
// exists (or the --settings file) cannot be read or parsed; the error names the
// file, and the layers that could be read stay in force.
bool init(int& argc, char** argv, std::string* error = nullptr);
// The same without a command line (tests and tools).
bool init(std::string* error = nullptr);

// Loads exactly these files, in this order, over an empty object.
bool loadFiles(const std::vector<std::filesystem::path>& files, std::string* error = nullptr);
// Merges JSON text over the current settings (tests; "{}" changes nothing).
bool mergeText(std::string_view jsonText, std::string* error = nullptr);

// The shipped file's folder (share/mazerace beside bin/), or empty when the
// program's own path is unknown.
std::filesystem::path shippedDir();
// The per-install settings file (it need not exist).
std::filesystem::path installFile();
// A setting that names a file: empty when it is unset; a relative name is taken
// from the folder that holds the program's bin/ and share/ (the build tree's
// build/<preset>), so that the shipped settings can name the files that
// scripts/play makes in its run/ folder.
std::filesystem::path filePath(std::string_view key);

// The value at a dotted key, or null.
std::optional<nlohmann::json> find(std::string_view key);
bool has(std::string_view key);

// Typed getters: the default when the key is missing or holds another type
// (an integer is accepted for a float; nothing else is converted).
template <class T>
T get(std::string_view key, const T& def);
inline std::string get(std::string_view key, const char* def) {
  return get<std::string>(key, std::string(def));
}
// An object of strings ("net.regions": code -> address); entries of another type are skipped.
std::map<std::string, std::string> getStringMap(std::string_view key);

// Sets a value at a dotted key (creating objects on the way): layer 4.
void set(std::string_view key, nlohmann::json value);
// Forgets everything (tests).
void reset();

// ---- strict checks ----
// For a program that refuses a setting it cannot use (the room server), where
// a getter above would fall back to a default. Each takes the value given
// under `name` (a dotted key, or the command-line option it came from) and
// either stores it in `out` or returns false with a message that names the
// setting, its value and what it takes:
//   server.port is 99999; it takes a whole number from 0 to 65535
// A secret's value is not shown, only its kind ("... is a number; ...").
bool checkWhole(std::string_view name, const nlohmann::json& value, long long lo, long long hi,
                long long& out, std::string* error);
bool checkNumber(std::string_view name, const nlohmann::json& value, double lo, double hi, double& out,
                 std::string* error);
// Texts of 1 to maxBytes bytes; a list of them; an object of them (by key).
bool checkText(std::string_view name, const nlohmann::json& value, size_t maxBytes, std::string& out,
               std::string* error, bool secret = false);
bool checkTextList(std::string_view name, const nlohmann::json& value, size_t maxBytes,
                   std::vector<std::string>& out, std::string* error, bool secret = false);
bool checkTextMap(std::string_view name, const nlohmann::json& value, size_t maxKeyBytes,
                  std::map<std::string, std::string>& out, std::string* error);
// A value as those messages show it: JSON text, ASCII only, at most about 60
// characters (longer ones are cut with "...").
std::string showValue(const nlohmann::json& value);

// ---- implementation ----
namespace detail {
bool typed(const nlohmann::json& v, bool* out);
bool typed(const nlohmann::json& v, int* out);
bool typed(const nlohmann::json& v, long long* out);
bool typed(const nlohmann::json& v, unsigned* out);
bool typed(const nlohmann::json& v, float* out);
bool typed(const nlohmann::json& v, double* out);
bool typed(const nlohmann::json& v, std::string* out);
bool typed(const nlohmann::json& v, nlohmann::json* out);
void reportWrongType(std::string_view key);
}  // namespace detail

template <class T>
T get(std::string_view key, const T& def) {
  auto v = find(key);
  if (!v) return def;
  T out{};
  if (!detail::typed(*v, &out)) {
    detail::reportWrongType(key);
    return def;
  }
  return out;
}

}  // namespace settings
