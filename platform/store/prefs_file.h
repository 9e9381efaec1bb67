// The text form of the plain preferences file and its atomic replacement.
//
//   {"format":"mazerace-prefs","version":1,
//    "entries":{"LangType":{"int":1},"SoundVolume":{"float":0.43},"Channel":{"string":"none"}}}
//
// Every entry is an object with exactly one member naming its type. The reader
// takes the whole file or nothing: any entry of a wrong shape, an int outside
// 32 bits or a float that is not finite makes the file damaged.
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

inline constexpr int kFileVersion = 1;

// Parses a whole file; false (with a reason that quotes no content) when damaged.
bool parsePrefsFile(std::string_view text, Entries& out, std::string* why = nullptr);
std::string writePrefsFile(const Entries& entries);

// Replaces file with content: writes a temporary file beside it, flushes and
// syncs it, renames it over the file and syncs the directory. A crash at any
// point leaves either the old file or the new one, whole.
bool replaceFileAtomically(const std::filesystem::path& file, std::string_view content, std::string* error);

namespace testing {
// Runs after the temporary file is written and synced, before the rename (crash tests).
void setBeforeRenameHook(std::function<void(const std::filesystem::path& temp)> hook);
}  // namespace testing

}  // namespace store
