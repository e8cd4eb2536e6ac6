// Preferences store: values in memory, changed keys written to SQLite in one transaction.
#include "engine/storage/prefs_store.h"

#include "engine/storage/durability.h"

#include <sqlite3.h>

#include <limits>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/storage/move_aside.h"
#include "engine/storage/sqlite_header.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

// Version of the table layout below, kept in PRAGMA user_version. A file with another version
// was written by some other program (or a later game) and is moved aside rather than guessed at.
constexpr int kSchemaVersion = 1;
constexpr int kKindInt = 0;
constexpr int kKindString = 1;
// Another copy of the game flushing at the same moment holds the lock only for a few writes.
constexpr int kBusyTimeoutMs = 2000;

constexpr const char* kCreateTable =
    "CREATE TABLE prefs ("
    "key TEXT PRIMARY KEY NOT NULL, "
    "kind INTEGER NOT NULL, "
    "ivalue INTEGER, "
    "svalue TEXT)";
constexpr const char* kSetVersion = "PRAGMA user_version = 1";
// A replacement of every value that was agreed on and not yet made: one row, the caller's note.
// Its own table, so files from before it read as they always did.
constexpr const char* kCreatePending =
    "CREATE TABLE IF NOT EXISTS pending_replacement ("
    "id INTEGER PRIMARY KEY CHECK (id = 1), "
    "note TEXT NOT NULL)";

struct Db {
  sqlite3* h = nullptr;
  Db() = default;
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;
  ~Db() {
    if (h) sqlite3_close(h);
  }
  std::string error() const { return h ? sqlite3_errmsg(h) : "out of memory"; }
};

struct Stmt {
  sqlite3_stmt* s = nullptr;
  Stmt() = default;
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  ~Stmt() { sqlite3_finalize(s); }
  int Prepare(sqlite3* db, const char* sql) { return sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
};

bool IsCorruption(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

std::string Quoted(const std::string& key) {
  return "\"" + key + "\"";
}

enum class Schema { Empty, Ours, Foreign, Error };

// What the open file holds: nothing yet, our table, something else, or unreadable.
Schema CheckSchema(sqlite3* db, std::string& why) {
  auto fail = [&](int rc) {
    why = sqlite3_errmsg(db);
    return IsCorruption(rc) ? Schema::Foreign : Schema::Error;
  };
  int version = 0;
  {
    Stmt st;
    int rc = st.Prepare(db, "PRAGMA user_version");
    if (rc != SQLITE_OK) return fail(rc);
    rc = sqlite3_step(st.s);
    if (rc != SQLITE_ROW) return fail(rc);
    version = sqlite3_column_int(st.s, 0);
  }
  if (version == 0) {
    Stmt st;
    int rc = st.Prepare(db, "SELECT count(*) FROM sqlite_master");
    if (rc != SQLITE_OK) return fail(rc);
    rc = sqlite3_step(st.s);
    if (rc != SQLITE_ROW) return fail(rc);
    if (sqlite3_column_int(st.s, 0) == 0) return Schema::Empty;
    why = "a database of some other program (no version mark)";
    return Schema::Foreign;
  }
  if (version != kSchemaVersion) {
    why = "layout version " + std::to_string(version) + ", this game reads version " +
          std::to_string(kSchemaVersion);
    return Schema::Foreign;
  }
  // The columns must be exactly ours, with the key as primary key, or writes would go astray.
  Stmt st;
  int rc = st.Prepare(db, "SELECT name, type, pk FROM pragma_table_info('prefs') ORDER BY cid");
  if (rc != SQLITE_OK) return fail(rc);
  static const char* const kColumns[][3] = {{"key", "TEXT", "1"},
                                            {"kind", "INTEGER", "0"},
                                            {"ivalue", "INTEGER", "0"},
                                            {"svalue", "TEXT", "0"}};
  std::size_t n = 0;
  while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
    auto text = [&](int col) {
      const unsigned char* t = sqlite3_column_text(st.s, col);
      return std::string(t ? reinterpret_cast<const char*>(t) : "");
    };
    if (n >= std::size(kColumns) || text(0) != kColumns[n][0] || text(1) != kColumns[n][1] ||
        text(2) != kColumns[n][2]) {
      why = "the table of preferences has an unknown layout";
      return Schema::Foreign;
    }
    ++n;
  }
  if (rc != SQLITE_DONE) return fail(rc);
  if (n != std::size(kColumns)) {
    why = n == 0 ? "no table of preferences" : "the table of preferences has an unknown layout";
    return Schema::Foreign;
  }
  return Schema::Ours;
}

enum class Read { Ok, Corrupt, Failed };

using Values = std::map<std::string, std::variant<int32_t, std::string>, std::less<>>;

// The pending replacement's note; none when the file has no such table (or no row).
Read ReadPending(sqlite3* db, std::optional<std::string>& out, std::string& why) {
  out.reset();
  Stmt exists;
  int rc = exists.Prepare(
      db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'pending_replacement'");
  if (rc != SQLITE_OK || sqlite3_step(exists.s) != SQLITE_ROW) {
    why = sqlite3_errmsg(db);
    return IsCorruption(rc) ? Read::Corrupt : Read::Failed;
  }
  if (sqlite3_column_int(exists.s, 0) == 0) return Read::Ok;
  Stmt st;
  rc = st.Prepare(db, "SELECT note FROM pending_replacement WHERE id = 1");
  if (rc != SQLITE_OK) {
    why = "the pending replacement has an unknown layout (" + std::string(sqlite3_errmsg(db)) + ")";
    return Read::Corrupt;
  }
  rc = sqlite3_step(st.s);
  if (rc == SQLITE_ROW && sqlite3_column_type(st.s, 0) == SQLITE_TEXT) {
    out = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0)),
                      static_cast<std::size_t>(sqlite3_column_bytes(st.s, 0)));
    return Read::Ok;
  }
  if (rc == SQLITE_DONE) return Read::Ok;
  why = rc == SQLITE_ROW ? "the pending replacement holds no text" : sqlite3_errmsg(db);
  return rc == SQLITE_ROW || IsCorruption(rc) ? Read::Corrupt : Read::Failed;
}

Read ReadAll(sqlite3* db, Values& out, std::string& why) {
  switch (CheckSchema(db, why)) {
    case Schema::Empty:
      return Read::Ok;
    case Schema::Foreign:
      return Read::Corrupt;
    case Schema::Error:
      return Read::Failed;
    case Schema::Ours:
      break;
  }
  auto fail = [&](int rc) {
    why = sqlite3_errmsg(db);
    return IsCorruption(rc) ? Read::Corrupt : Read::Failed;
  };
  {
    // A damaged key index would let later writes make duplicate keys; catch it now.
    Stmt st;
    int rc = st.Prepare(db, "PRAGMA quick_check");
    if (rc != SQLITE_OK) return fail(rc);
    rc = sqlite3_step(st.s);
    if (rc != SQLITE_ROW) return fail(rc);
    const unsigned char* t = sqlite3_column_text(st.s, 0);
    const std::string verdict = t ? reinterpret_cast<const char*>(t) : "";
    if (verdict != "ok") {
      why = "damaged: " + verdict;
      return Read::Corrupt;
    }
  }
  Stmt st;
  int rc = st.Prepare(db, "SELECT key, kind, ivalue, svalue FROM prefs");
  if (rc != SQLITE_OK) return fail(rc);
  while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
    if (sqlite3_column_type(st.s, 0) != SQLITE_TEXT) {
      why = "a row whose key is not text";
      return Read::Corrupt;
    }
    std::string key(reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0)),
                    static_cast<std::size_t>(sqlite3_column_bytes(st.s, 0)));
    const int kind =
        sqlite3_column_type(st.s, 1) == SQLITE_INTEGER ? sqlite3_column_int(st.s, 1) : -1;
    if (kind == kKindInt && sqlite3_column_type(st.s, 2) == SQLITE_INTEGER) {
      const sqlite3_int64 v = sqlite3_column_int64(st.s, 2);
      if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()) {
        out.insert_or_assign(std::move(key), static_cast<int32_t>(v));
        continue;
      }
    } else if (kind == kKindString && sqlite3_column_type(st.s, 3) == SQLITE_TEXT) {
      const unsigned char* t = sqlite3_column_text(st.s, 3);
      out.insert_or_assign(std::move(key),
                           std::string(reinterpret_cast<const char*>(t),
                                       static_cast<std::size_t>(sqlite3_column_bytes(st.s, 3))));
      continue;
    }
    why = "the row " + Quoted(key) + " holds no readable value";
    return Read::Corrupt;
  }
  if (rc != SQLITE_DONE) return fail(rc);
  return Read::Ok;
}

// JSON text must be UTF-8; a stored string that is not would make printing the dump throw.
std::string PrintableText(const std::string& s, bool& replaced) {
  try {
    (void)Json(s).dump();
    return s;
  } catch (const Json::type_error&) {
    replaced = true;
    return Json::parse(Json(s).dump(-1, ' ', false, Json::error_handler_t::replace))
        .get<std::string>();
  }
}

}  // namespace

PrefsStore& PrefsStore::Shared() {
  static PrefsStore store;
  return store;
}

fs::path PrefsStore::DefaultPath(const fs::path& dataDir) {
  return dataDir / "prefs.sqlite";
}

void PrefsStore::Reset(const fs::path& path) {
  conn_.reset();
  path_ = path;
  values_.clear();
  dirty_.clear();
  clearAll_ = false;
  readFailed_ = false;
  pending_.reset();
  pendingDirty_ = false;
}

bool PrefsStore::Open(const fs::path& path) {
  Reset(path);
  const std::string where = "prefs store " + path.string();
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (status.type() == fs::file_type::not_found) return true;
  if (ec || status.type() != fs::file_type::regular) {
    Log::Error(where + " cannot be read (" + (ec ? ec.message() : std::string("it is not a file")) +
               "); the game runs on defaults and will not write there");
    readFailed_ = true;
    return false;
  }

  Values read;
  std::optional<std::string> pending;
  std::string why;
  Read result;
  if (!StartsLikeDatabase(path)) {
    why = "not a database file";
    result = Read::Corrupt;
  } else {
    Db db;
    // Read-write, so that a journal left by a flush cut short is rolled back first.
    const int rc = sqlite3_open_v2(path.c_str(), &db.h, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
      why = db.error();
      result = IsCorruption(rc) ? Read::Corrupt : Read::Failed;
    } else {
      sqlite3_busy_timeout(db.h, kBusyTimeoutMs);
      result = ReadAll(db.h, read, why);
      if (result == Read::Ok) result = ReadPending(db.h, pending, why);
    }
  }
  switch (result) {
    case Read::Ok:
      values_ = std::move(read);
      pending_ = std::move(pending);
      return true;
    case Read::Corrupt:
      Quarantine(why);
      return false;
    case Read::Failed:
      Log::Error(where + " cannot be read (" + why +
                 "); the game runs on defaults and will not write there");
      readFailed_ = true;
      return false;
  }
  return false;
}

bool PrefsStore::Quarantine(const std::string& why) {
  const std::string where = "prefs store " + path_.string();
  std::string error;
  const fs::path moved = MoveAside(path_, error);
  if (moved.empty()) {
    Log::Error(where + " is unusable (" + why + ") and could not be moved aside (" + error +
               "); it is left as it is and nothing is written to it");
    return false;
  }
  // A journal beside the old file belongs to it; left behind it would be replayed into the new one.
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    const fs::path side = path_.string() + suffix;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(side, ec))) continue;
    if (!RenameNoReplace(side, moved.string() + suffix, ec))
      Log::Warning(where + ": could not move " + side.string() + " aside: " + ec.message());
  }
  Log::Error(where + " is unusable (" + why + "); moved it to " + moved.string() +
             " and started a fresh store");
  return true;
}

int32_t PrefsStore::GetInt(const std::string& key, int32_t defaultValue) const {
  return FindInt(key).value_or(defaultValue);
}

std::string PrefsStore::GetString(const std::string& key, const std::string& defaultValue) const {
  auto v = FindString(key);
  return v ? std::move(*v) : defaultValue;
}

std::optional<int32_t> PrefsStore::FindInt(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  if (const int32_t* v = std::get_if<int32_t>(&it->second)) return *v;
  return std::nullopt;
}

std::optional<std::string> PrefsStore::FindString(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
  return std::nullopt;
}

bool PrefsStore::HasKey(const std::string& key) const {
  return values_.count(key) != 0;
}

void PrefsStore::SetInt(const std::string& key, int32_t value) {
  Set(key, value);
}

void PrefsStore::SetString(const std::string& key, const std::string& value) {
  Set(key, value);
}

void PrefsStore::Set(const std::string& key, Value value) {
  auto it = values_.find(key);
  if (it != values_.end()) {
    // Writing the same value again is no change: the file keeps whatever it holds.
    if (it->second == value) return;
    it->second = std::move(value);
  } else {
    values_.emplace(key, std::move(value));
  }
  dirty_.insert(key);
}

void PrefsStore::DeleteKey(const std::string& key) {
  if (values_.erase(key) != 0) dirty_.insert(key);
}

void PrefsStore::DeleteAll() {
  values_.clear();
  dirty_.clear();
  clearAll_ = true;
}

bool PrefsStore::Flush() {
  if (path_.empty()) {
    dirty_.clear();
    clearAll_ = false;
    pendingDirty_ = false;
    return true;
  }
  if (readFailed_) {
    Log::Error("prefs store " + path_.string() +
               " was not readable when opened; not writing to it (changes kept in memory)");
    return false;
  }
  if (!HasUnflushedChanges()) return true;
  bool corrupt = false;
  bool written = WriteChanges(corrupt);
  // The file went bad since it was read (or was never ours): keep it aside and write all we hold.
  if (!written && corrupt) written = WriteChanges(corrupt);
  if (written && WrittenListener()) WrittenListener()();
  return written;
}

std::function<void()>& PrefsStore::WrittenListener() {
  static std::function<void()> listener;
  return listener;
}

void PrefsStore::SetWrittenListener(std::function<void()> listener) {
  WrittenListener() = std::move(listener);
}

// The connection flushes go through, kept open between them so a save costs one transaction.
struct PrefsStore::Connection {
  sqlite3* db = nullptr;
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;
  sqlite3_stmt* dataVersion = nullptr;
  sqlite3_stmt* put = nullptr;
  sqlite3_stmt* del = nullptr;
  /// The layout was found to be ours when the file was at this data version; as long as no
  /// other connection commits, it cannot have changed.
  bool layoutChecked = false;
  sqlite3_int64 checkedVersion = 0;

  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() {
    // Every statement goes before the handle, or the close fails and leaks the connection.
    for (sqlite3_stmt* s : {begin, commit, dataVersion, put, del}) sqlite3_finalize(s);
    if (db && sqlite3_close(db) != SQLITE_OK)
      Log::Error(std::string("prefs store: could not close the file: ") + sqlite3_errmsg(db));
  }

  std::string error() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

  /// True when the file this connection has open is no longer the one at its path: deleted,
  /// renamed away or replaced by another file. SQLite compares the open file's identity with a
  /// stat of the path.
  bool FileMoved() const {
    int moved = 0;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK) return true;
    return moved != 0;
  }

  /// Runs a prepared statement that returns no rows.
  static int Run(sqlite3_stmt* s) {
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    return rc;
  }

  /// The file's data version as this connection sees it: it moves whenever another connection
  /// (another process included) commits to the file.
  bool ReadDataVersion(sqlite3_int64& out) const {
    if (sqlite3_step(dataVersion) != SQLITE_ROW) {
      sqlite3_reset(dataVersion);
      return false;
    }
    out = sqlite3_column_int64(dataVersion, 0);
    sqlite3_reset(dataVersion);
    return true;
  }

  /// The row statements need the table, so they are made once it exists.
  int PrepareRowStatements() {
    int rc = SQLITE_OK;
    if (!put)
      rc = sqlite3_prepare_v2(db,
                              "INSERT OR REPLACE INTO prefs (key, kind, ivalue, svalue) "
                              "VALUES (?1, ?2, ?3, ?4)",
                              -1, &put, nullptr);
    if (rc == SQLITE_OK && !del)
      rc = sqlite3_prepare_v2(db, "DELETE FROM prefs WHERE key = ?1", -1, &del, nullptr);
    return rc;
  }
};

PrefsStore::PrefsStore() = default;
PrefsStore::~PrefsStore() = default;

void PrefsStore::CloseFile() {
  conn_.reset();
}

PrefsStore::Connection* PrefsStore::Connect(std::string& why) {
  if (conn_ && conn_->FileMoved()) conn_.reset();
  if (conn_) return conn_.get();
  auto c = std::make_unique<Connection>();
  int rc =
      sqlite3_open_v2(path_.c_str(), &c->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(c->db, kBusyTimeoutMs);
    if (!Durability::WaitForDisk())
      sqlite3_exec(c->db, "PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY", nullptr, nullptr, nullptr);
    rc = sqlite3_prepare_v2(c->db, "BEGIN IMMEDIATE", -1, &c->begin, nullptr);
  }
  if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(c->db, "COMMIT", -1, &c->commit, nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_prepare_v2(c->db, "PRAGMA data_version", -1, &c->dataVersion, nullptr);
  if (rc != SQLITE_OK) {
    why = c->error();
    return nullptr;
  }
  conn_ = std::move(c);
  return conn_.get();
}

bool PrefsStore::WriteChanges(bool& corrupt) {
  const std::string where = "prefs store " + path_.string();
  const std::size_t pending = dirty_.size() + (clearAll_ ? 1 : 0) + (pendingDirty_ ? 1 : 0);
  auto failed = [&](const std::string& what) {
    Log::Error(where + ": could not write (" + what + "); " + std::to_string(pending) +
               " change(s) kept in memory for the next flush");
    return false;
  };

  std::error_code ec;
  if (fs::is_regular_file(path_, ec) && !StartsLikeDatabase(path_)) {
    conn_.reset();
    if (corrupt || !Quarantine("not a database file")) return failed("not a database file");
    corrupt = true;
    return false;
  }
  std::string why;
  Connection* c = Connect(why);
  if (!c) return failed(why);
  sqlite3* db = c->db;

  int rc = SQLITE_OK;
  auto exec = [&](const char* sql) {
    rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK;
  };
  // Anything that goes wrong drops the connection, so the next flush starts from a fresh open.
  auto abandon = [&](std::string what) {
    if (what.empty()) what = c->error();
    if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    conn_.reset();
    return failed(what);
  };

  // The pages kept from the last flush are dropped, so this one reads what is in the file now,
  // as a fresh open would: SQLite trusts its cache while the file's change counter stands, and
  // damage done in place would otherwise go unseen (and be written over). Starting the
  // transaction reads the first page: a file broken under the game fails there.
  sqlite3_db_release_memory(db);
  Schema schema = Schema::Ours;
  sqlite3_int64 version = 0;
  rc = Connection::Run(c->begin);
  if (rc == SQLITE_DONE && !c->ReadDataVersion(version)) rc = sqlite3_errcode(db);
  if (rc != SQLITE_DONE) {
    why = c->error();
    schema = IsCorruption(rc) ? Schema::Foreign : Schema::Error;
  } else if (!c->layoutChecked || version != c->checkedVersion) {
    // Someone else may have changed the file since its layout was last found to be ours. Read
    // it again inside the transaction, so nobody can change it before the writes.
    c->layoutChecked = false;
    schema = CheckSchema(db, why);
  }
  if (schema == Schema::Error) return abandon(why);
  if (schema == Schema::Foreign) {
    if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    conn_.reset();
    if (corrupt || !Quarantine(why)) return failed(why);
    corrupt = true;
    return false;
  }

  // A new (or emptied) file gets everything held in memory, not just the recent changes.
  const bool writeAll = schema == Schema::Empty;
  if (writeAll && (!exec(kCreateTable) || !exec(kSetVersion))) return abandon("");
  if (!writeAll && clearAll_ && !exec("DELETE FROM prefs")) return abandon("");
  if (c->PrepareRowStatements() != SQLITE_OK) return abandon("");
  sqlite3_stmt* put = c->put;
  sqlite3_stmt* del = c->del;

  auto bindKey = [](sqlite3_stmt* s, const std::string& key) {
    return sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  };
  auto write = [&](const std::string& key, const Value& value) {
    bindKey(put, key);
    if (const int32_t* i = std::get_if<int32_t>(&value)) {
      sqlite3_bind_int(put, 2, kKindInt);
      sqlite3_bind_int64(put, 3, *i);
      sqlite3_bind_null(put, 4);
    } else {
      const std::string& s = std::get<std::string>(value);
      sqlite3_bind_int(put, 2, kKindString);
      sqlite3_bind_null(put, 3);
      sqlite3_bind_text(put, 4, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    }
    return Connection::Run(put) == SQLITE_DONE;
  };
  auto erase = [&](const std::string& key) {
    bindKey(del, key);
    return Connection::Run(del) == SQLITE_DONE;
  };

  if (writeAll) {
    for (const auto& [key, value] : values_)
      if (!write(key, value)) return abandon("");
  } else {
    for (const std::string& key : dirty_) {
      auto it = values_.find(key);
      if (!(it != values_.end() ? write(key, it->second) : erase(key))) return abandon("");
    }
  }
  // The bound texts point into values_; none may outlive this flush.
  sqlite3_clear_bindings(put);
  sqlite3_clear_bindings(del);
  if (pendingDirty_ || (writeAll && pending_)) {
    if (!pending_) {
      if (!exec("DROP TABLE IF EXISTS pending_replacement")) return abandon("");
    } else {
      Stmt note;
      if (!exec(kCreatePending) ||
          note.Prepare(db, "INSERT OR REPLACE INTO pending_replacement (id, note) VALUES (1, ?1)") !=
              SQLITE_OK ||
          sqlite3_bind_text(note.s, 1, pending_->data(), static_cast<int>(pending_->size()),
                            SQLITE_STATIC) != SQLITE_OK ||
          sqlite3_step(note.s) != SQLITE_DONE)
        return abandon("");
    }
  }
  if (Connection::Run(c->commit) != SQLITE_DONE) return abandon("");
  // Our own commits leave the data version as it was.
  c->layoutChecked = true;
  c->checkedVersion = version;
  dirty_.clear();
  clearAll_ = false;
  pendingDirty_ = false;
  return true;
}

bool PrefsStore::SetPendingReplacement(std::optional<std::string> note) {
  if (note != pending_) {
    pending_ = std::move(note);
    pendingDirty_ = true;
  }
  return Flush();
}

bool PrefsStore::ReplaceAll(const Json& doc, std::string& error) {
  // Checked on a scratch store first, so a refused document changes nothing here.
  PrefsStore scratch;
  if (!scratch.ImportJson(doc, error)) return false;
  auto values = values_;
  auto dirty = dirty_;
  const bool clearAll = clearAll_;
  auto pending = pending_;
  const bool pendingDirty = pendingDirty_;
  DeleteAll();
  for (auto& [key, value] : scratch.values_) Set(key, std::move(value));
  pending_.reset();
  pendingDirty_ = true;
  if (Flush()) return true;
  values_ = std::move(values);
  dirty_ = std::move(dirty);
  clearAll_ = clearAll;
  pending_ = std::move(pending);
  pendingDirty_ = pendingDirty;
  error = "the store could not be written";
  return false;
}

Json PrefsStore::ToJson() const {
  Json out = Json::object();
  for (const auto& [key, value] : values_) {
    bool replaced = false;
    const std::string name = PrintableText(key, replaced);
    if (const int32_t* i = std::get_if<int32_t>(&value))
      out[name] = *i;
    else
      out[name] = PrintableText(std::get<std::string>(value), replaced);
    if (replaced)
      Log::Warning("prefs key " + Quoted(name) + " holds bytes that are not UTF-8; shown replaced");
  }
  return out;
}

bool PrefsStore::ImportJson(const Json& doc, std::string& error) {
  if (!doc.is_object()) {
    error = "expected one JSON object of keys to values, got " + std::string(doc.type_name());
    return false;
  }
  std::vector<std::pair<std::string, Value>> staged;
  staged.reserve(doc.size());
  for (const auto& [key, v] : doc.items()) {
    if (v.is_number_unsigned()) {
      const auto u = v.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(std::numeric_limits<int32_t>::max())) {
        error = "key " + Quoted(key) + ": " + v.dump() + " is outside the 32-bit integer range";
        return false;
      }
      staged.emplace_back(key, static_cast<int32_t>(u));
    } else if (v.is_number_integer()) {
      const auto i = v.get<std::int64_t>();
      if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max()) {
        error = "key " + Quoted(key) + ": " + v.dump() + " is outside the 32-bit integer range";
        return false;
      }
      staged.emplace_back(key, static_cast<int32_t>(i));
    } else if (v.is_number_float()) {
      error = "key " + Quoted(key) + ": " + v.dump() + " is not an integer";
      return false;
    } else if (v.is_string()) {
      staged.emplace_back(key, v.get<std::string>());
    } else {
      const std::string type = v.type_name();
      const bool vowel = type.find_first_of("aeiou") == 0;
      error = "key " + Quoted(key) + ": " + (vowel ? "an " : "a ") + type +
              " is neither an integer nor a string";
      return false;
    }
  }
  for (auto& [key, value] : staged) Set(key, std::move(value));
  error.clear();
  return true;
}

}  // namespace eng
