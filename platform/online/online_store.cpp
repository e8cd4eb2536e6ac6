// Online client store: the outbox and the last answers seen, in one SQLite file.
#include "platform/online/online_store.h"

namespace skybird::platform {

namespace fs = std::filesystem;

namespace {

SqliteLayout Layout() {
  SqliteLayout layout;
  layout.version = 1;
  layout.tables = {
      {"outbox",
       "CREATE TABLE outbox (id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL, "
       "path TEXT NOT NULL, body TEXT NOT NULL, created_at INTEGER NOT NULL)",
       {{"id", "INTEGER"},
        {"kind", "TEXT"},
        {"path", "TEXT"},
        {"body", "TEXT"},
        {"created_at", "INTEGER"}}},
      {"cache",
       "CREATE TABLE cache (name TEXT PRIMARY KEY NOT NULL, body TEXT NOT NULL, "
       "saved_at INTEGER NOT NULL)",
       {{"name", "TEXT"}, {"body", "TEXT"}, {"saved_at", "INTEGER"}}},
      {"unlocks",
       "CREATE TABLE unlocks (achievement_id TEXT PRIMARY KEY NOT NULL, "
       "unlocked_at INTEGER NOT NULL)",
       {{"achievement_id", "TEXT"}, {"unlocked_at", "INTEGER"}}},
      {"best",
       "CREATE TABLE best (leaderboard_id TEXT PRIMARY KEY NOT NULL, score INTEGER NOT NULL)",
       {{"leaderboard_id", "TEXT"}, {"score", "INTEGER"}}},
  };
  return layout;
}

}  // namespace

fs::path OnlineStore::FilePath(const fs::path& dataDir) {
  return dataDir / "online.sqlite";
}

bool OnlineStore::Ready(std::vector<std::string>& notes) {
  if (file_.isOpen()) return true;
  std::string why;
  const bool ok = file_.Open(path_, Layout(), why, notes);
  if (!ok) notes.push_back("cannot use " + path_.string() + ": " + why);
  for (std::string& p : file_.TakeCloseProblems()) notes.push_back(std::move(p));
  return ok;
}

template <class Op>
bool OnlineStore::Write(const char* what, Op op, std::vector<std::string>& notes) {
  if (!Ready(notes)) return false;
  int rc = op();
  if (rc != SQLITE_OK && SqliteFile::IsCorruption(rc)) {
    std::string why;
    if (file_.Replace(file_.ErrorText(rc), why, notes))
      rc = op();
    else
      notes.push_back("cannot use " + path_.string() + ": " + why);
  }
  if (rc != SQLITE_OK) {
    notes.push_back(std::string("could not ") + what + ": " +
                    (file_.isOpen() ? file_.ErrorText(rc) : std::string("the file is closed")));
    return false;
  }
  return true;
}

namespace {
int Done(int rc) {
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}
}  // namespace

bool OnlineStore::Enqueue(const std::string& kind, const std::string& path,
                          const std::string& body, std::vector<std::string>& notes) {
  return Write(
      "keep a request for later",
      [&] {
        SqliteStatement add(file_,
                            "INSERT INTO outbox (kind, path, body, created_at) "
                            "VALUES (?1, ?2, ?3, strftime('%s','now'))");
        if (add.prepared() != SQLITE_OK) return add.prepared();
        add.Bind(1, kind).Bind(2, path).Bind(3, body);
        return Done(add.Run());
      },
      notes);
}

std::optional<OutboxItem> OnlineStore::Front(std::vector<std::string>& notes) {
  if (!Ready(notes)) return std::nullopt;
  SqliteStatement find(file_, "SELECT id, kind, path, body FROM outbox ORDER BY id LIMIT 1");
  if (find.Step() != SQLITE_ROW) return std::nullopt;
  return OutboxItem{find.ColumnInt64(0), find.ColumnText(1), find.ColumnText(2),
                    find.ColumnText(3)};
}

void OnlineStore::Remove(std::int64_t id, std::vector<std::string>& notes) {
  Write(
      "take an answered request off the outbox",
      [&] {
        SqliteStatement drop(file_, "DELETE FROM outbox WHERE id = ?1");
        drop.Bind(1, id);
        return Done(drop.Run());
      },
      notes);
}

std::int64_t OnlineStore::Pending(std::vector<std::string>& notes) {
  if (!Ready(notes)) return 0;
  SqliteStatement count(file_, "SELECT COUNT(*) FROM outbox");
  return count.Step() == SQLITE_ROW ? count.ColumnInt64(0) : 0;
}

void OnlineStore::SaveCache(const std::string& name, const std::string& json, std::int64_t at,
                            std::vector<std::string>& notes) {
  Write(
      "keep the last answer seen",
      [&] {
        SqliteStatement put(file_,
                            "INSERT INTO cache (name, body, saved_at) VALUES (?1, ?2, ?3) "
                            "ON CONFLICT (name) DO UPDATE SET body = excluded.body, "
                            "saved_at = excluded.saved_at");
        put.Bind(1, name).Bind(2, json).Bind(3, at);
        return Done(put.Run());
      },
      notes);
}

std::optional<std::pair<std::string, std::int64_t>> OnlineStore::LoadCache(
    const std::string& name, std::vector<std::string>& notes) {
  if (!Ready(notes)) return std::nullopt;
  SqliteStatement find(file_, "SELECT body, saved_at FROM cache WHERE name = ?1");
  find.Bind(1, name);
  if (find.Step() != SQLITE_ROW) return std::nullopt;
  return std::make_pair(find.ColumnText(0), find.ColumnInt64(1));
}

bool OnlineStore::AddUnlock(const std::string& id, std::int64_t at, const std::string& path,
                            const std::string& body, std::vector<std::string>& notes) {
  bool added = false;
  const bool ok = Write(
      "keep an unlock for later",
      [&] {
        added = false;
        int rc = file_.Exec("BEGIN IMMEDIATE");
        if (rc != SQLITE_OK) return rc;
        SqliteStatement note(
            file_, "INSERT OR IGNORE INTO unlocks (achievement_id, unlocked_at) VALUES (?1, ?2)");
        rc = note.prepared();
        if (rc == SQLITE_OK) rc = Done(note.Bind(1, id).Bind(2, at).Run());
        if (rc == SQLITE_OK && sqlite3_changes(file_.handle()) > 0) {
          added = true;
          SqliteStatement add(file_,
                              "INSERT INTO outbox (kind, path, body, created_at) "
                              "VALUES ('unlock', ?1, ?2, ?3)");
          rc = add.prepared();
          if (rc == SQLITE_OK) rc = Done(add.Bind(1, path).Bind(2, body).Bind(3, at).Run());
        }
        if (rc == SQLITE_OK) rc = file_.Exec("COMMIT");
        if (rc != SQLITE_OK) {
          added = false;
          file_.Exec("ROLLBACK");
        }
        return rc;
      },
      notes);
  return ok && added;
}

bool OnlineStore::KeepDeletion(const std::string& path, const std::string& body,
                               std::vector<std::string>& notes) {
  return Write(
      "keep the deletion of the account",
      [&] {
        int rc = file_.Exec("BEGIN IMMEDIATE");
        if (rc != SQLITE_OK) return rc;
        for (const char* forget :
             {"DELETE FROM outbox WHERE kind <> 'delete'", "DELETE FROM unlocks",
              "DELETE FROM best", "DELETE FROM cache"}) {
          if (rc == SQLITE_OK) rc = file_.Exec(forget);
        }
        if (rc == SQLITE_OK) {
          SqliteStatement add(file_,
                              "INSERT INTO outbox (kind, path, body, created_at) "
                              "SELECT 'delete', ?1, ?2, strftime('%s','now') "
                              "WHERE NOT EXISTS (SELECT 1 FROM outbox WHERE kind = 'delete')");
          rc = add.prepared();
          if (rc == SQLITE_OK) rc = Done(add.Bind(1, path).Bind(2, body).Run());
        }
        if (rc == SQLITE_OK) rc = file_.Exec("COMMIT");
        if (rc != SQLITE_OK) file_.Exec("ROLLBACK");
        return rc;
      },
      notes);
}

std::optional<OutboxItem> OnlineStore::Deletion(std::vector<std::string>& notes) {
  if (!Ready(notes)) return std::nullopt;
  SqliteStatement find(file_,
                       "SELECT id, kind, path, body FROM outbox WHERE kind = 'delete' "
                       "ORDER BY id LIMIT 1");
  if (find.Step() != SQLITE_ROW) return std::nullopt;
  return OutboxItem{find.ColumnInt64(0), find.ColumnText(1), find.ColumnText(2),
                    find.ColumnText(3)};
}

void OnlineStore::SetBody(std::int64_t id, const std::string& body,
                          std::vector<std::string>& notes) {
  Write(
      "rewrite a kept request",
      [&] {
        SqliteStatement put(file_, "UPDATE outbox SET body = ?2 WHERE id = ?1");
        put.Bind(1, id).Bind(2, body);
        return Done(put.Run());
      },
      notes);
}

std::map<std::string, std::int64_t> OnlineStore::Unlocks(std::vector<std::string>& notes) {
  std::map<std::string, std::int64_t> out;
  if (!Ready(notes)) return out;
  SqliteStatement all(file_, "SELECT achievement_id, unlocked_at FROM unlocks");
  while (all.Step() == SQLITE_ROW) out[all.ColumnText(0)] = all.ColumnInt64(1);
  return out;
}

void OnlineStore::NoteScore(const std::string& board, std::int64_t score,
                            std::vector<std::string>& notes) {
  Write(
      "note a score",
      [&] {
        SqliteStatement put(file_,
                            "INSERT INTO best (leaderboard_id, score) VALUES (?1, ?2) "
                            "ON CONFLICT (leaderboard_id) DO UPDATE SET "
                            "score = MAX(score, excluded.score)");
        put.Bind(1, board).Bind(2, score);
        return Done(put.Run());
      },
      notes);
}

std::optional<std::int64_t> OnlineStore::Best(const std::string& board,
                                              std::vector<std::string>& notes) {
  if (!Ready(notes)) return std::nullopt;
  SqliteStatement find(file_, "SELECT score FROM best WHERE leaderboard_id = ?1");
  find.Bind(1, board);
  if (find.Step() != SQLITE_ROW) return std::nullopt;
  return find.ColumnInt64(0);
}

}  // namespace skybird::platform
