/*
 * Keeps the nicknames in an SQLite table whose UNIQUE column decides who gets a name. open makes
 * the database ready and prepares two statements, which check and add then reuse; one mutex guards
 * them, the connection and the last error text.
 */
#include "nickd/registry.h"

#include <ctime>
#include <system_error>

namespace nickd {

std::unique_ptr<Registry> Registry::open(const std::filesystem::path& file, std::string& why) {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) {
    why = "cannot make the folder " + file.parent_path().string() + ": " + ec.message();
    return nullptr;
  }
  // From here the Registry owns the connection, so every early return closes it through the
  // destructor.
  std::unique_ptr<Registry> r(new Registry);
  int rc = sqlite3_open_v2(file.c_str(), &r->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite leaves the handle null when it cannot allocate it; the text then comes from the
    // result code.
    why = "cannot open the database " + file.string() + ": " +
          (r->db_ ? sqlite3_errmsg(r->db_) : sqlite3_errstr(rc));
    return nullptr;
  }
  sqlite3_busy_timeout(r->db_, kBusyMilliseconds);
  char* err = nullptr;
  rc = sqlite3_exec(r->db_,
                    "PRAGMA journal_mode = DELETE;"
                    "PRAGMA synchronous = FULL;"
                    "CREATE TABLE IF NOT EXISTS nicknames ("
                    "  name TEXT NOT NULL UNIQUE,"
                    "  added INTEGER NOT NULL);",
                    nullptr, nullptr, &err);
  if (rc == SQLITE_OK) {
    // Prepared after the script has run, because preparing needs the table to exist.
    rc = sqlite3_prepare_v2(r->db_, "SELECT 1 FROM nicknames WHERE name = ?1", -1, &r->check_, nullptr);
  }
  if (rc == SQLITE_OK) {
    rc = sqlite3_prepare_v2(
        r->db_, "INSERT INTO nicknames (name, added) VALUES (?1, ?2) ON CONFLICT (name) DO NOTHING", -1,
        &r->add_, nullptr);
  }
  if (rc != SQLITE_OK) {
    // Only the script sets err; a failed prepare leaves its message on the connection. The text is
    // copied into why before err is freed.
    why = "the database " + file.string() + " cannot be used: " + (err ? err : sqlite3_errmsg(r->db_));
    sqlite3_free(err);
    return nullptr;
  }
  return r;
}

Registry::~Registry() {
  // The statements go first, since sqlite3_close refuses a connection that still has some;
  // finalizing a null one does nothing.
  sqlite3_finalize(check_);
  sqlite3_finalize(add_);
  sqlite3_close(db_);
}

// Called with mutex_ held; locking it again here would deadlock.
Registry::Result Registry::failed() {
  lastError_ = sqlite3_errmsg(db_);
  return Result::Failed;
}

Registry::Result Registry::check(std::string_view name) {
  std::lock_guard lock(mutex_);
  sqlite3_reset(check_);
  if (sqlite3_bind_text(check_, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT) != SQLITE_OK)
    return failed();
  int rc = sqlite3_step(check_);
  Result r = rc == SQLITE_ROW ? Result::Taken : rc == SQLITE_DONE ? Result::Free : failed();
  // Ends the read, so the statement keeps no lock on the database between calls.
  sqlite3_reset(check_);
  return r;
}

Registry::Result Registry::add(std::string_view name) {
  std::lock_guard lock(mutex_);
  sqlite3_reset(add_);
  if (sqlite3_bind_text(add_, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT) != SQLITE_OK ||
      sqlite3_bind_int64(add_, 2, static_cast<sqlite3_int64>(std::time(nullptr))) != SQLITE_OK)
    return failed();
  int rc = sqlite3_step(add_);
  // A name that exists also ends in SQLITE_DONE but changes 0 rows, so the row count tells Added
  // from Taken. Of two callers adding one name, one gets Added.
  Result r = rc != SQLITE_DONE ? failed() : sqlite3_changes(db_) == 1 ? Result::Added : Result::Taken;
  sqlite3_reset(add_);
  return r;
}

long long Registry::count() {
  std::lock_guard lock(mutex_);
  sqlite3_stmt* st = nullptr;
  // Stays -1 when the query fails, which keeps a failure apart from an empty table's 0.
  long long n = -1;
  if (sqlite3_prepare_v2(db_, "SELECT count(*) FROM nicknames", -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW)
    n = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  return n;
}

std::string Registry::lastError() {
  std::lock_guard lock(mutex_);
  return lastError_;
}

}  // namespace nickd
