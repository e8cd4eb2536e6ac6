// Direct SQLite access to a store file, standing for "someone else" touching it behind the store.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <string>

namespace skybird_test {

/// Runs fixed SQL on the file (made if missing); the SQLite error text, or "" on success.
inline std::string RawExec(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string error;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
    error = db ? sqlite3_errmsg(db) : "open failed";
  } else {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
      error = msg ? msg : "exec failed";
      sqlite3_free(msg);
    }
  }
  sqlite3_close(db);
  return error;
}

/// Every row of the store's table as key -> "i:<int>" or "s:<text>".
inline std::map<std::string, std::string> RawRows(const std::filesystem::path& file) {
  std::map<std::string, std::string> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, kind, ivalue, svalue FROM prefs", -1, &st, nullptr) ==
        SQLITE_OK) {
      while (sqlite3_step(st) == SQLITE_ROW) {
        const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        if (sqlite3_column_int(st, 1) == 0)
          rows[key] = "i:" + std::to_string(sqlite3_column_int64(st, 2));
        else
          rows[key] = std::string("s:") + reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
      }
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return rows;
}

}  // namespace skybird_test
