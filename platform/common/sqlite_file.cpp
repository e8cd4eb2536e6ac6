// Service database files: open or make, check the layout, move a bad file aside.
#include "platform/common/sqlite_file.h"

#include <system_error>

#include "engine/storage/durability.h"
#include "engine/storage/move_aside.h"
#include "engine/storage/sqlite_header.h"

namespace skybird::platform {

namespace fs = std::filesystem;

namespace {

// Another copy of the game using the same file holds its lock only for a few statements.
constexpr int kBusyTimeoutMs = 2000;

}  // namespace

bool SqliteFile::IsCorruption(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

std::string SqliteFile::lastError() const {
  if (!db_) return "the file is not open";
  // After a failure, a later statement that went well (a ROLLBACK, say) leaves the connection
  // saying "not an error"; that must never stand in for the reason.
  if (sqlite3_errcode(db_) == SQLITE_OK) return "no reason given by SQLite";
  return sqlite3_errmsg(db_);
}

std::string SqliteFile::ErrorText(int rc) const {
  if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE)
    return "an unexpected answer from SQLite (" + std::string(sqlite3_errstr(rc)) + ")";
  // The connection's own message says more (the table, the constraint), but only while it is
  // about this failure.
  if (db_ && (sqlite3_errcode(db_) & 0xff) == (rc & 0xff)) return sqlite3_errmsg(db_);
  return sqlite3_errstr(rc);
}

int SqliteFile::Exec(const char* sql) {
  if (!db_) return SQLITE_MISUSE;
  return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
}

void SqliteFile::Close() {
  if (!db_) return;
  // Statements are finalized by their SqliteStatement before this is reached; one still live
  // would make the close fail and keep the connection (and its file) open for good.
  const int rc = sqlite3_close(db_);
  if (rc != SQLITE_OK) {
    closeProblems_.push_back("closing " + path_.string() + " failed (" + sqlite3_errstr(rc) +
                             "); it is released once its last statement ends");
    // Frees the connection as soon as the statement still holding it is finalized.
    sqlite3_close_v2(db_);
  }
  db_ = nullptr;
}

std::vector<std::string> SqliteFile::TakeCloseProblems() {
  std::vector<std::string> out;
  out.swap(closeProblems_);
  return out;
}

bool SqliteFile::Open(const fs::path& path, const SqliteLayout& layout, std::string& error,
                      std::vector<std::string>& notes) {
  Close();
  path_ = path;
  layout_ = layout;
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path_, ec);
  if (status.type() != fs::file_type::not_found) {
    if (!fs::is_regular_file(path_, ec)) {
      // Not ours to move: it might be anything the player keeps there.
      error = path_.string() + " is not a file";
      return false;
    }
    if (!eng::StartsLikeDatabase(path_)) {
      if (!MoveAside("not a database file", error, notes)) return false;
    }
  }
  std::string why;
  bool foreign = false;
  if (OpenChecked(why, foreign)) return true;
  if (!foreign) {
    error = why;
    return false;
  }
  return Replace(why, error, notes);
}

bool SqliteFile::Replace(const std::string& why, std::string& error,
                         std::vector<std::string>& notes) {
  Close();
  if (!MoveAside(why, error, notes)) return false;
  std::string again;
  bool foreign = false;
  if (OpenChecked(again, foreign)) return true;
  error = "a fresh file could not be made: " + again;
  return false;
}

bool SqliteFile::MoveAside(const std::string& why, std::string& error,
                           std::vector<std::string>& notes) {
  std::string moveError;
  const fs::path moved = eng::MoveAside(path_, moveError);
  if (moved.empty()) {
    error = path_.string() + " is unusable (" + why + ") and could not be moved aside (" +
            moveError + ")";
    return false;
  }
  // A journal beside the old file belongs to it; left behind it would be replayed into the new.
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    const fs::path side = path_.string() + suffix;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(side, ec))) continue;
    if (!eng::RenameNoReplace(side, moved.string() + suffix, ec)) fs::remove(side, ec);
  }
  notes.push_back(path_.string() + " is unusable (" + why + "); moved it to " + moved.string() +
                  " and started a fresh one");
  return true;
}

bool SqliteFile::OpenChecked(std::string& why, bool& foreign) {
  foreign = false;
  const int rc =
      sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    why = db_ ? sqlite3_errmsg(db_) : "out of memory";
    foreign = IsCorruption(rc);
    Close();
    return false;
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  if (!eng::Durability::WaitForDisk())
    sqlite3_exec(db_, "PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY", nullptr, nullptr, nullptr);
  // Closed only here, once every statement of the check has been finalized.
  if (CheckLayout(why, foreign)) return true;
  Close();
  return false;
}

bool SqliteFile::CheckLayout(std::string& why, bool& foreign) {
  int rc = SQLITE_OK;
  auto fail = [&](int code) {
    why = ErrorText(code);
    foreign = IsCorruption(code);
    return false;
  };
  auto reject = [&](std::string text) {
    why = std::move(text);
    foreign = true;
    return false;
  };

  int version = 0;
  int tables = 0;
  {
    SqliteStatement st(*this, "PRAGMA user_version");
    if (st.prepared() != SQLITE_OK) return fail(st.prepared());
    if ((rc = st.Step()) != SQLITE_ROW) return fail(rc);
    version = static_cast<int>(st.ColumnInt64(0));
  }
  {
    SqliteStatement st(*this, "SELECT count(*) FROM sqlite_master");
    if (st.prepared() != SQLITE_OK) return fail(st.prepared());
    if ((rc = st.Step()) != SQLITE_ROW) return fail(rc);
    tables = static_cast<int>(st.ColumnInt64(0));
  }

  if (version == 0 && tables == 0) {
    // A new file: make the layout in one go, so a cut-off start never leaves half of it.
    if ((rc = Exec("BEGIN IMMEDIATE")) != SQLITE_OK) return fail(rc);
    for (const SqliteTable& t : layout_.tables) {
      if ((rc = Exec(t.createSql.c_str())) != SQLITE_OK) {
        why = ErrorText(rc);
        Exec("ROLLBACK");
        return false;
      }
    }
    const std::string mark = "PRAGMA user_version = " + std::to_string(layout_.version);
    if ((rc = Exec(mark.c_str())) != SQLITE_OK || (rc = Exec("COMMIT")) != SQLITE_OK) {
      why = ErrorText(rc);
      Exec("ROLLBACK");
      return false;
    }
    return true;
  }
  if (version != layout_.version)
    return reject(version == 0
                      ? "a database of some other program (no version mark)"
                      : "layout version " + std::to_string(version) + ", this game reads version " +
                            std::to_string(layout_.version));

  // The columns must be exactly ours, or statements would go astray.
  for (const SqliteTable& t : layout_.tables) {
    SqliteStatement st(*this, "SELECT name, type FROM pragma_table_info(?1) ORDER BY cid");
    if (st.prepared() != SQLITE_OK) return fail(st.prepared());
    st.Bind(1, t.name);
    std::size_t n = 0;
    while ((rc = st.Step()) == SQLITE_ROW) {
      if (n >= t.columns.size() || st.ColumnText(0) != t.columns[n].first ||
          st.ColumnText(1) != t.columns[n].second)
        return reject("the table " + t.name + " has an unknown layout");
      ++n;
    }
    if (rc != SQLITE_DONE) return fail(rc);
    if (n != t.columns.size())
      return reject(n == 0 ? "no table " + t.name
                           : "the table " + t.name + " has an unknown layout");
  }
  {
    // A damaged index would let later writes make duplicate rows; catch it now.
    SqliteStatement st(*this, "PRAGMA quick_check");
    if (st.prepared() != SQLITE_OK) return fail(st.prepared());
    if ((rc = st.Step()) != SQLITE_ROW) return fail(rc);
    const std::string verdict = st.ColumnText(0);
    if (verdict != "ok") return reject("damaged: " + verdict);
  }
  return true;
}

SqliteStatement::SqliteStatement(const SqliteFile& file, const char* sql) {
  prepareRc_ =
      file.handle() ? sqlite3_prepare_v2(file.handle(), sql, -1, &stmt_, nullptr) : SQLITE_MISUSE;
}

SqliteStatement& SqliteStatement::Bind(int index, const std::string& text) {
  if (stmt_)
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::int64_t value) {
  if (stmt_) sqlite3_bind_int64(stmt_, index, value);
  return *this;
}

void SqliteStatement::Reset() {
  if (!stmt_) return;
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

int SqliteStatement::Step() {
  return stmt_ ? sqlite3_step(stmt_) : prepareRc_;
}

int SqliteStatement::Run() {
  int rc;
  while ((rc = Step()) == SQLITE_ROW) {
  }
  return rc;
}

std::int64_t SqliteStatement::ColumnInt64(int column) const {
  return stmt_ ? sqlite3_column_int64(stmt_, column) : 0;
}

std::string SqliteStatement::ColumnText(int column) const {
  if (!stmt_) return {};
  const unsigned char* t = sqlite3_column_text(stmt_, column);
  return t ? std::string(reinterpret_cast<const char*>(t),
                         static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
           : std::string();
}

bool SqliteStatement::ColumnIsNull(int column) const {
  return !stmt_ || sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

}  // namespace skybird::platform
