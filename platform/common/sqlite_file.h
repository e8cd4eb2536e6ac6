// A small SQLite database file of a service stand-in: opened or made, checked, replaced when bad.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace skybird::platform {

/// One table the file must hold: the statement that makes it and its columns (name and declared
/// type, in order), which an existing file is checked against.
struct SqliteTable {
  std::string name;
  std::string createSql;
  std::vector<std::pair<std::string, std::string>> columns;
};

/// The layout a file must have: a version mark (PRAGMA user_version) and its tables.
struct SqliteLayout {
  int version = 1;
  std::vector<SqliteTable> tables;
};

/// A database file of one layout. Open makes a missing file; a file that is not a database, has
/// another version or layout, or fails its check is moved aside ("<file>.corrupt-<UTC stamp>",
/// its journal with it) and a fresh one is made, so nothing stored is ever overwritten. It never
/// logs (it runs on worker threads): what happened is appended to the caller's notes. One thread
/// at a time.
class SqliteFile {
 public:
  SqliteFile() = default;
  ~SqliteFile() { Close(); }
  SqliteFile(const SqliteFile&) = delete;
  SqliteFile& operator=(const SqliteFile&) = delete;

  /// Opens PATH with LAYOUT. False when no usable file could be had (ERROR says why); NOTES
  /// gets a line for each file moved aside.
  bool Open(const std::filesystem::path& path, const SqliteLayout& layout, std::string& error,
            std::vector<std::string>& notes);
  /// Moves the open file aside (it went bad while in use) and makes a fresh one in its place.
  bool Replace(const std::string& why, std::string& error, std::vector<std::string>& notes);
  /// Closes the connection. Every SqliteStatement of the file must be gone first; a close that
  /// fails all the same is kept for TakeCloseProblems.
  void Close();
  /// What went wrong in closes since the last call, one line each, for the caller to log.
  std::vector<std::string> TakeCloseProblems();

  bool isOpen() const { return db_ != nullptr; }
  sqlite3* handle() const { return db_; }
  const std::filesystem::path& path() const { return path_; }
  /// The connection's last error text; never SQLite's "not an error" when no reason is known.
  std::string lastError() const;
  /// Why a call that answered RC failed: the connection's message when it is about that
  /// failure, else SQLite's text for RC.
  std::string ErrorText(int rc) const;

  /// Runs SQL with no parameters (transactions, fixed statements only).
  int Exec(const char* sql);

  /// True for the result codes of a damaged file or one that is no database.
  static bool IsCorruption(int rc);

 private:
  bool OpenChecked(std::string& why, bool& foreign);
  /// The checks of OpenChecked, with their statements; never closes the connection itself.
  bool CheckLayout(std::string& why, bool& foreign);
  bool MoveAside(const std::string& why, std::string& error, std::vector<std::string>& notes);

  std::filesystem::path path_;
  SqliteLayout layout_;
  sqlite3* db_ = nullptr;
  std::vector<std::string> closeProblems_;
};

/// A prepared statement with bound parameters; values never become part of the SQL text.
class SqliteStatement {
 public:
  SqliteStatement(const SqliteFile& file, const char* sql);
  ~SqliteStatement() { sqlite3_finalize(stmt_); }
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  /// The result of preparing (SQLITE_OK when usable).
  int prepared() const { return prepareRc_; }

  /// Parameters are numbered from 1.
  SqliteStatement& Bind(int index, const std::string& text);
  SqliteStatement& Bind(int index, std::int64_t value);
  /// Back to the start, parameters cleared, for another run.
  void Reset();
  /// One step: SQLITE_ROW, SQLITE_DONE or an error code.
  int Step();
  /// Runs the statement to its end; the last result code (SQLITE_DONE when it went well).
  int Run();

  std::int64_t ColumnInt64(int column) const;
  std::string ColumnText(int column) const;
  bool ColumnIsNull(int column) const;

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int prepareRc_ = SQLITE_OK;
};

}  // namespace skybird::platform
