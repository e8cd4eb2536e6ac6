// Migrations: the files' numbers against schema_migrations, in one transaction under an
// advisory lock.
#include "server/migrate.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace skybird::server {

namespace fs = std::filesystem;

namespace {
// Any fixed number: the lock that instances starting together queue on.
constexpr const char* kLock = "7346001";
}  // namespace

int ApplyMigrations(PgConnection& db, const std::string& dir) {
  std::map<int, fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".sql" || name.size() < 5 || !std::isdigit(name[0])) continue;
    const int version = std::stoi(name.substr(0, name.find('_')));
    if (files.count(version)) throw std::runtime_error("two migrations numbered " + name.substr(0, 3));
    files[version] = entry.path();
  }
  // One transaction holds the lock and every migration: a pooler in front of the database
  // (pgbouncer in transaction mode) keeps one server connection for a transaction, while a
  // session's advisory lock could be taken on one and released on another. Instances starting
  // together queue on the lock; the first applies what is missing, the others find it done.
  int applied = 0;
  db.ExecScript("BEGIN");
  try {
    db.Exec("SELECT pg_advisory_xact_lock($1)", {kLock}, false);
    db.ExecScript(
        "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, name TEXT NOT "
        "NULL, applied_at TIMESTAMPTZ NOT NULL DEFAULT now())");
    const PgResult done =
        db.Exec("SELECT coalesce(max(version), 0) FROM schema_migrations", {}, false);
    const long long current = done.integer(0, 0);
    for (const auto& [version, path] : files) {
      if (version <= current) continue;
      std::ifstream in(path);
      std::stringstream text;
      text << in.rdbuf();
      if (!in) throw std::runtime_error("cannot read the migration " + path.string());
      db.ExecScript(text.str());
      db.Exec("INSERT INTO schema_migrations (version, name) VALUES ($1, $2)",
              {std::to_string(version), path.filename().string()}, false);
      ++applied;
    }
    db.ExecScript("COMMIT");
  } catch (...) {
    try {
      db.ExecScript("ROLLBACK");
    } catch (...) {
    }
    throw;
  }
  return applied;
}

}  // namespace skybird::server
