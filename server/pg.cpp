// libpq calls: connect on first use and after a drop; errors turned into the two exceptions.
#include "server/pg.h"

#include <cstdlib>

namespace skybird::server {

// Reads the value as text. SQL NULL comes from libpq as an empty string and so gives 0, the same
// as a stored 0.
long long PgResult::integer(int row, int col) const {
  return std::strtoll(PQgetvalue(r_.get(), row, col), nullptr, 10);
}

PgConnection::~PgConnection() {
  if (conn_) PQfinish(conn_);
}

void PgConnection::Connect() {
  // The status is only what libpq learned at its last use: a connection the server has dropped
  // since still reads as good until a statement fails, which is why Exec can retry.
  if (conn_ && PQstatus(conn_) == CONNECTION_OK) return;
  if (conn_) PQfinish(conn_);
  conn_ = PQconnectdb(url_.c_str());
  if (PQstatus(conn_) != CONNECTION_OK) {
    // libpq's message names the host and the reason, never the password.
    std::string why = PQerrorMessage(conn_);
    // libpq wants a failed connection freed as well. Its message was copied first, as it goes with
    // the connection, and the null pointer keeps the destructor from freeing it twice.
    PQfinish(conn_);
    conn_ = nullptr;
    throw PgUnavailable("PostgreSQL cannot be reached: " + why.substr(0, why.find('\n')));
  }
}

namespace {

/// Whether a failed statement failed for want of the database (a restart, a shutdown, a
/// connection lost or refused) rather than for what it said.
bool Unreachable(PGconn* conn, PGresult* r) {
  // libpq returns no result at all when it could not send the statement or ran out of memory.
  if (PQstatus(conn) != CONNECTION_OK || !r) return true;
  const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
  const std::string s = state ? state : "";
  // Class 08 is a connection failure and the 57P codes are a server stopping or starting. 40001
  // and 40P01 are a serialization failure and a deadlock: the connection is still good, but the
  // same statement may succeed when run again.
  return s.rfind("08", 0) == 0 || s == "57P01" || s == "57P02" || s == "57P03" ||
         s == "40001" || s == "40P01";
}

}  // namespace

// Parameters travel as text, and nullopt becomes SQL NULL. With retry, a statement that failed for
// want of the database runs once more, two tries at most. Pass false inside a transaction, which a
// new connection would not continue, and where running twice would do harm: a lost connection does
// not tell whether the statement took effect.
PgResult PgConnection::Exec(const std::string& sql,
                            const std::vector<std::optional<std::string>>& params, bool retry) {
  std::vector<const char*> values;
  values.reserve(params.size());
  for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
  for (int attempt = 0;; ++attempt) {
    Connect();
    PgResult r(PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr,
                            values.data(), nullptr, nullptr, 0));
    const ExecStatusType st = r.raw() ? PQresultStatus(r.raw()) : PGRES_FATAL_ERROR;
    if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) return r;
    if (Unreachable(conn_, r.raw())) {
      // Only a broken connection is dropped, for Connect to open another; after a deadlock the
      // same one is used again.
      if (PQstatus(conn_) != CONNECTION_OK) {
        PQfinish(conn_);
        conn_ = nullptr;
      }
      if (retry && attempt < 1) continue;
      throw PgUnavailable("PostgreSQL is unavailable");
    }
    std::string why = r.raw() ? PQresultErrorMessage(r.raw()) : "no result";
    const char* state = r.raw() ? PQresultErrorField(r.raw(), PG_DIAG_SQLSTATE) : nullptr;
    // A foreign key violation gets its own exception, so callers can tell a missing row from other
    // refusals.
    if (state && std::string(state) == "23503")
      throw PgMissingReference("PostgreSQL refused a statement: " + why.substr(0, why.find('\n')));
    throw PgError("PostgreSQL refused a statement: " + why.substr(0, why.find('\n')));
  }
}

// PQexec takes several statements in one string, which Exec's parameterised call does not. Nothing
// is retried, as the script may be part of an open transaction.
void PgConnection::ExecScript(const std::string& sql) {
  Connect();
  PgResult r(PQexec(conn_, sql.c_str()));
  const ExecStatusType st = r.raw() ? PQresultStatus(r.raw()) : PGRES_FATAL_ERROR;
  if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) return;
  if (Unreachable(conn_, r.raw())) throw PgUnavailable("PostgreSQL is unavailable");
  std::string why = r.raw() ? PQresultErrorMessage(r.raw()) : "no result";
  throw PgError("PostgreSQL refused a script: " + why.substr(0, why.find('\n')));
}

bool PgConnection::Ping() {
  try {
    // Retries, so a connection that dropped while idle is opened anew before the database is
    // reported as down.
    Exec("SELECT 1", {}, true);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace skybird::server
