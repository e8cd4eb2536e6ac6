// A PostgreSQL connection through libpq: every statement sent with bound parameters.
#pragma once

#include <libpq-fe.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace skybird::server {

/// The rows of one statement. Values are text; a NULL is nullopt.
class PgResult {
 public:
  explicit PgResult(PGresult* r) : r_(r, PQclear) {}
  int rows() const { return PQntuples(r_.get()); }
  bool null(int row, int col) const { return PQgetisnull(r_.get(), row, col) != 0; }
  std::string text(int row, int col) const { return PQgetvalue(r_.get(), row, col); }
  long long integer(int row, int col) const;
  PGresult* raw() const { return r_.get(); }

 private:
  std::unique_ptr<PGresult, void (*)(PGresult*)> r_;
};

/// Thrown when the database cannot be reached or dropped the connection: the request answers
/// 503 and the client sends it again (with its idempotency key).
struct PgUnavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};
/// Thrown for a statement the database refused (a fault of ours).
struct PgError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
/// Thrown for a row that names one no longer there (a foreign key): the player's account was
/// deleted while a request of theirs was under way.
struct PgMissingReference : PgError {
  using PgError::PgError;
};

class PgConnection {
 public:
  explicit PgConnection(std::string url) : url_(std::move(url)) {}
  ~PgConnection();
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  /// Runs SQL with PARAMS bound ($1, $2...; nullopt is NULL). A dropped connection is opened
  /// again and the statement sent once more when RETRY (statements safe to repeat: reads, and
  /// writes guarded by an idempotency key or a conflict rule); then PgUnavailable.
  PgResult Exec(const std::string& sql, const std::vector<std::optional<std::string>>& params = {},
                bool retry = true);
  /// Runs SQL text with no parameters (migrations, which may hold several statements).
  void ExecScript(const std::string& sql);
  /// Whether the database answers now.
  bool Ping();

 private:
  void Connect();
  std::string url_;
  PGconn* conn_ = nullptr;
};

}  // namespace skybird::server
