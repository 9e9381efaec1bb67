// The text form of the plain preferences file and its atomic replacement.
//
//   {"format":"mazerace-prefs","version":1,
//    "entries":{"LangType":{"int":1},"SoundVolume":{"float":0.43},"Channel":{"string":"none"}},
//    "aside":{"MusicVolume":"{\"float\":\"loud\"}"}}
//
// Every entry is an object with exactly one member naming its type; an entry of
// a wrong shape, an int outside 32 bits or a float that is not finite does not
// read. "aside" (optional) holds, by name, the JSON text of entries that did not
// read when a damaged file was salvaged; it is carried from save to save and
// never read as settings.
//
// A damaged file is salvaged entry by entry: every entry that reads is taken,
// also from a file cut short (the entries before the cut), and the others are
// set aside. Only a text that is no preferences file at all, or one of another
// version, gives nothing.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace store {

using PrefValue = std::variant<int, float, std::string>;
using Entries = std::map<std::string, PrefValue>;

// Entries that did not read, by name: the JSON text of each as it was found.
using Aside = std::map<std::string, std::string>;

inline constexpr int kFileVersion = 1;

struct FileRead {
  enum State {
    Whole,     // every entry read
    Salvaged,  // some entries did not read, or the text is cut short
    Unusable,  // not a preferences file of this version: nothing is taken
  };
  State state = Unusable;
  Entries entries;   // every entry that reads
  Aside aside;       // what the file kept aside, with the entries that did not read added
  int setAside = 0;  // entries of this text that did not read (now in aside)
  std::string why;   // what is wrong (Salvaged, Unusable); it quotes no content
};
FileRead readPrefsFile(std::string_view text);
// Parses a whole file; false (with a reason that quotes no content) when any
// part of it is damaged.
bool parsePrefsFile(std::string_view text, Entries& out, std::string* why = nullptr);
std::string writePrefsFile(const Entries& entries, const Aside& aside = {});

// Replaces file with content: writes a temporary file beside it, flushes and
// syncs it, renames it over the file and syncs the directory. A crash at any
// point leaves either the old file or the new one, whole. The writer holds a
// lock on its temporary file until the rename, so that a live save's file is
// told from one that a killed process left behind.
bool replaceFileAtomically(const std::filesystem::path& file, std::string_view content, std::string* error);
// Removes the temporary files of file's earlier saves that no running process
// is writing (left by a crash or a kill); a live writer's file stays. Returns
// how many were removed.
int removeLeftoverTemporaries(const std::filesystem::path& file);

namespace testing {
// Runs after the temporary file is written and synced, before the rename (crash tests).
void setBeforeRenameHook(std::function<void(const std::filesystem::path& temp)> hook);
}  // namespace testing

}  // namespace store
