// The nickname registry: every registered name, in an SQLite database file.
//
// A name is stored once: the table's unique constraint decides between two
// adds of one name, whichever comes first, so two players can never both hold
// it, whatever order their checks and adds arrive in. A name is compared byte
// for byte, as the player typed it. An add is answered only after its
// transaction has committed through SQLite's rollback journal (synchronous
// FULL), so a killed service loses no name it has answered for.
//
// The database's one table:
//   nicknames(name TEXT NOT NULL UNIQUE, added INTEGER NOT NULL)  -- added: Unix seconds
// Several services may share one file: SQLite's locks order their writes.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace nickd {

class Registry {
 public:
  // Opens the database file, making it (and its folder) when missing. Null,
  // with the reason, when it cannot be opened or is not a registry.
  static std::unique_ptr<Registry> open(const std::filesystem::path& file, std::string& why);
  ~Registry();
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;

  enum class Result { Free, Taken, Added, Failed };
  // Free or Taken.
  Result check(std::string_view name);
  // Added, or Taken when the name was there already.
  Result add(std::string_view name);
  // The number of names (-1 on failure).
  long long count();
  // What went wrong in the last call that returned Failed.
  std::string lastError();

  // Waits up to this long for another service's write to the same file.
  static constexpr int kBusyMilliseconds = 5000;

 private:
  Registry() = default;
  Result failed();

  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* check_ = nullptr;
  sqlite3_stmt* add_ = nullptr;
  std::string lastError_;
};

}  // namespace nickd
