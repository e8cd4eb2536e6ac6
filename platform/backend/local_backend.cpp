// Local backend: device accounts and player statistics in SQLite, worked on a background thread.
#include "platform/backend/local_backend.h"

#include <chrono>
#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

#include "engine/core/dispatcher.h"
#include "engine/core/log.h"
#include "platform/common/serial_worker.h"
#include "platform/common/sqlite_file.h"

namespace skybird::platform {

namespace fs = std::filesystem;

namespace {

// These names go into each BackendError built here, beside its code and message, and they start
// the log line that Attempt writes when a request fails.
constexpr const char* kLoginCall = "LoginWithDeviceId";
constexpr const char* kStatisticsCall = "UpdatePlayerStatistics";
constexpr const char* kDeleteCall = "DeleteAccount";
// Longest device identifier or statistic name taken; anything longer is no honest request.
constexpr std::size_t kMaxIdLength = 128;

// The column lists repeat the names and types of the CREATE statements, so a schema change has to
// touch both. The UNIQUE pair in accounts gives a device at most one account per title, which the
// lookups rely on. The primary key of statistics is the conflict target of the upsert in
// SetStatistics. No foreign key ties the two tables, so DeleteAccount clears both itself.
SqliteLayout Layout() {
  SqliteLayout layout;
  layout.version = 1;
  layout.tables = {
      {"accounts",
       "CREATE TABLE accounts ("
       "player_id TEXT PRIMARY KEY NOT NULL, "
       "title_id TEXT NOT NULL, "
       "device_id TEXT NOT NULL, "
       "created_at INTEGER NOT NULL, "
       "last_login_at INTEGER NOT NULL, "
       "UNIQUE (title_id, device_id))",
       {{"player_id", "TEXT"},
        {"title_id", "TEXT"},
        {"device_id", "TEXT"},
        {"created_at", "INTEGER"},
        {"last_login_at", "INTEGER"}}},
      {"statistics",
       "CREATE TABLE statistics ("
       "player_id TEXT NOT NULL, "
       "name TEXT NOT NULL, "
       "value INTEGER NOT NULL, "
       "updated_at INTEGER NOT NULL, "
       "PRIMARY KEY (player_id, name))",
       {{"player_id", "TEXT"}, {"name", "TEXT"}, {"value", "INTEGER"}, {"updated_at", "INTEGER"}}},
  };
  return layout;
}

// Wall-clock time, which can jump when the device's clock is set. The values are only stored here,
// never compared.
std::int64_t NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Sixteen hex digits, like the account ids of a real service.
std::string NewPlayerId() {
  std::random_device rd;
  // Two draws fill the 64 bits: the first is shifted into the upper half, the second fills the
  // lower half.
  const std::uint64_t v = (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
  static const char kHex[] = "0123456789ABCDEF";
  std::string id(16, '0');
  // Takes four bits at a time from the top: i = 0 shifts by 60 and i = 15 by 0. Leading zeros
  // stay, so the id is 16 characters long whatever the number.
  for (int i = 0; i < 16; ++i) id[static_cast<std::size_t>(i)] = kHex[(v >> (60 - 4 * i)) & 0xf];
  return id;
}

// Identifiers are plain text: no control characters, bounded length.
bool IsPlainId(const std::string& s) {
  // The length is counted in bytes, not characters: 128 bytes pass, 129 do not.
  if (s.empty() || s.size() > kMaxIdLength) return false;
  // The bytes are read as unsigned so that those from 0x80 up, as in UTF-8 text, pass. As signed
  // chars they would be negative and fail the test against 0x20.
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

BackendError MakeError(BackendErrorCode code, const char* call, std::string message) {
  return {code, call, std::move(message)};
}

// Hands the lines to the frame-loop thread, where the log is written. An empty list posts nothing,
// so callers need not check.
void PostLogLines(std::vector<std::string> lines) {
  if (lines.empty()) return;
  eng::MainThreadDispatcher::Get().Post([lines = std::move(lines)] {
    for (const std::string& line : lines) eng::Log::Error("local backend: " + line);
  });
}

}  // namespace

/// The file's contents; used on the worker thread only.
class LocalBackend::Store {
 public:
  // Only remembers the path. The file is opened by Ready, on the first request that needs it.
  explicit Store(fs::path path) : path_(std::move(path)) {}
  // Runs where the service ends (the frame-loop thread), after its worker has stopped.
  ~Store() {
    // Closing comes first so that problems met by this very close are among those logged. They can
    // be logged directly here because this is already the frame-loop thread.
    file_.Close();
    for (const std::string& p : file_.TakeCloseProblems()) eng::Log::Error("local backend: " + p);
  }
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // The answer of LogIn. When ok is false, error says why, and that need not be a storage fault: a
  // missing account is reported here too.
  struct Login {
    bool ok = false;
    LoginResult result;
    BackendError error;
  };

  // Finds the account and stamps its login time, or makes one when CREATE is set. What Attempt
  // returns is not used, because a missing account counts as success there; the caller goes by ok
  // and error in the result.
  Login LogIn(const std::string& title, const std::string& device, bool create) {
    Login out;
    std::string why;
    if (!Ready(why)) {
      out.error = MakeError(BackendErrorCode::StorageFailed, kLoginCall, why);
      return out;
    }
    Attempt(
        [&](std::string&) -> int {
          // Attempt may run this twice, the second time on a fresh file. Starting over drops a
          // player id that the first run had already read.
          out = Login{};
          SqliteStatement find(
              file_, "SELECT player_id FROM accounts WHERE title_id = ?1 AND device_id = ?2");
          // The code is returned rather than turned into an error here, so that Attempt can
          // recognise a damaged file and retry.
          if (find.prepared() != SQLITE_OK) return find.prepared();
          find.Bind(1, title).Bind(2, device);
          int rc = find.Step();
          const std::int64_t now = NowSeconds();
          if (rc == SQLITE_ROW) {
            out.result.playerId = find.ColumnText(0);
            SqliteStatement touch(file_,
                                  "UPDATE accounts SET last_login_at = ?1 WHERE player_id = ?2");
            touch.Bind(1, now).Bind(2, out.result.playerId);
            // SQLITE_DONE is how a statement without result rows reports success. If the stamp
            // cannot be written, the whole login fails.
            if ((rc = touch.Run()) != SQLITE_DONE) return rc;
            out.ok = true;
            return SQLITE_OK;
          }
          // SQLITE_DONE from the lookup means that no row matched; any other code left at this
          // point is a real failure.
          if (rc != SQLITE_DONE) return rc;
          if (!create) {
            out.error = MakeError(BackendErrorCode::AccountNotFound, kLoginCall,
                                  "no account for this device; ask to create one");
            // The file did its part, so this counts as success for Attempt. A failure code would
            // make it replace AccountNotFound with StorageFailed.
            return SQLITE_OK;
          }
          SqliteStatement add(file_,
                              "INSERT INTO accounts (player_id, title_id, device_id, created_at, "
                              "last_login_at) VALUES (?1, ?2, ?3, ?4, ?4)");
          if (add.prepared() != SQLITE_OK) return add.prepared();
          // If the new id were already taken, the primary key would make the INSERT fail, so two
          // devices cannot end up sharing one.
          out.result.playerId = NewPlayerId();
          // The fourth value is used twice in the statement, so a new account starts with equal
          // creation and login times.
          add.Bind(1, out.result.playerId).Bind(2, title).Bind(3, device).Bind(4, now);
          if ((rc = add.Run()) != SQLITE_DONE) return rc;
          out.result.newlyCreated = true;
          out.ok = true;
          return SQLITE_OK;
        },
        kLoginCall, out.error);
    // The caller passes on only the error when a login fails, so it must not leave here with the
    // code None.
    if (!out.ok && out.error.code == BackendErrorCode::None)
      out.error = MakeError(BackendErrorCode::StorageFailed, kLoginCall,
                            "the login ended without an answer");
    return out;
  }

  // Sets the statistics in one transaction: all of them or none.
  bool SetStatistics(const std::string& playerId, const std::vector<StatisticUpdate>& updates,
                     BackendError& error) {
    std::string why;
    if (!Ready(why)) {
      error = MakeError(BackendErrorCode::StorageFailed, kStatisticsCall, why);
      return false;
    }
    return Attempt(
        [&](std::string& why) -> int {
          // IMMEDIATE takes the write lock at once, so a file locked by someone else shows here,
          // before anything has changed. No transaction is open if this fails, hence the plain
          // return without a ROLLBACK.
          int rc = file_.Exec("BEGIN IMMEDIATE");
          if (rc != SQLITE_OK) return rc;
          // One statement serves all the updates. It inserts a new name and overwrites a known
          // one, so if a name occurs twice in a request, the later value stays.
          SqliteStatement put(file_,
                              "INSERT INTO statistics (player_id, name, value, updated_at) "
                              "VALUES (?1, ?2, ?3, ?4) ON CONFLICT (player_id, name) DO UPDATE SET "
                              "value = excluded.value, updated_at = excluded.updated_at");
          rc = put.prepared();
          const std::int64_t now = NowSeconds();
          // A failed prepare skips the loop, and a failed row ends it; both then reach the
          // ROLLBACK below.
          for (std::size_t i = 0; rc == SQLITE_OK && i < updates.size(); ++i) {
            // SQLite refuses new bindings on a statement that has been stepped and not reset.
            put.Reset();
            put.Bind(1, playerId).Bind(2, updates[i].name);
            put.Bind(3, static_cast<std::int64_t>(updates[i].value)).Bind(4, now);
            rc = put.Run();
            // Back to SQLITE_OK, which the loop condition and the COMMIT test look for.
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
          }
          if (rc == SQLITE_OK) rc = file_.Exec("COMMIT");
          if (rc != SQLITE_OK) {
            // Read before the ROLLBACK, whose success would wipe the connection's message.
            why = file_.ErrorText(rc);
            // The result of the ROLLBACK is ignored on purpose of keeping rc: Attempt needs the
            // first failure to tell damage from other trouble.
            file_.Exec("ROLLBACK");
          }
          return rc;
        },
        kStatisticsCall, error);
  }

  // Removes DEVICE's account under TITLE and its statistics in one transaction. True when
  // none is left (also when there was none).
  bool DeleteAccount(const std::string& title, const std::string& device, BackendError& error) {
    std::string why;
    if (!Ready(why)) {
      error = MakeError(BackendErrorCode::StorageFailed, kDeleteCall, why);
      return false;
    }
    return Attempt(
        [&](std::string& why) -> int {
          int rc = file_.Exec("BEGIN IMMEDIATE");
          if (rc != SQLITE_OK) return rc;
          // The statistics go first because they are found through the account row. With the
          // account deleted before them, the subquery would match nothing and they would stay
          // behind.
          SqliteStatement stats(file_,
                                "DELETE FROM statistics WHERE player_id IN (SELECT player_id "
                                "FROM accounts WHERE title_id = ?1 AND device_id = ?2)");
          rc = stats.prepared();
          if (rc == SQLITE_OK) {
            rc = stats.Bind(1, title).Bind(2, device).Run();
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
          }
          if (rc == SQLITE_OK) {
            SqliteStatement account(file_,
                                    "DELETE FROM accounts WHERE title_id = ?1 AND device_id = ?2");
            rc = account.prepared();
            if (rc == SQLITE_OK) {
              rc = account.Bind(1, title).Bind(2, device).Run();
              if (rc == SQLITE_DONE) rc = SQLITE_OK;
            }
          }
          // Without a matching account both deletes affect no rows and still succeed, so the
          // commit goes through and the answer is true.
          if (rc == SQLITE_OK) rc = file_.Exec("COMMIT");
          if (rc != SQLITE_OK) {
            // Read before the ROLLBACK for the same reason as in SetStatistics.
            why = file_.ErrorText(rc);
            file_.Exec("ROLLBACK");
          }
          return rc;
        },
        kDeleteCall, error);
  }

  // An empty result means that there is no account, but also that the file could not be opened or
  // the query failed; the caller cannot tell these apart.
  std::optional<std::string> PlayerId(const std::string& title, const std::string& device) {
    std::string why;
    if (!Ready(why)) return std::nullopt;
    SqliteStatement find(file_,
                         "SELECT player_id FROM accounts WHERE title_id = ?1 AND device_id = ?2");
    find.Bind(1, title).Bind(2, device);
    if (find.Step() != SQLITE_ROW) return std::nullopt;
    return find.ColumnText(0);
  }

  // The value is reached through the account row, so a statistic is found only while its account
  // exists under this title and device.
  std::optional<std::int32_t> Statistic(const std::string& title, const std::string& device,
                                        const std::string& name) {
    std::string why;
    if (!Ready(why)) return std::nullopt;
    SqliteStatement find(file_,
                         "SELECT s.value FROM statistics s JOIN accounts a ON a.player_id = "
                         "s.player_id WHERE a.title_id = ?1 AND a.device_id = ?2 AND s.name = ?3");
    find.Bind(1, title).Bind(2, device).Bind(3, name);
    if (find.Step() != SQLITE_ROW) return std::nullopt;
    return static_cast<std::int32_t>(find.ColumnInt64(0));
  }

 private:
  // Opens the file on first use, and again after a failure, so a file that becomes usable
  // (space freed, permissions fixed) is picked up by the next request.
  bool Ready(std::string& why) {
    if (file_.isOpen()) return true;
    std::vector<std::string> notes;
    const bool ok = file_.Open(path_, Layout(), why, notes);
    if (!ok) notes.push_back("cannot use " + path_.string() + ": " + why);
    // Posted on success as well, since Open may leave notes even when the file turns out usable.
    Post(std::move(notes));
    return ok;
  }

  // Runs OP; when it meets a damaged file, the file is moved aside, a fresh one made, and OP
  // runs once more. False (ERROR set) when OP did not succeed. OP returns a result code and
  // may say why it failed (read before anything else it ran could change the connection's
  // message).
  template <class Op>
  bool Attempt(Op op, const char* call, BackendError& error) {
    std::string why;
    // The statements OP prepares are its own locals, so they are gone by the time it returns and
    // none is left when the file is replaced.
    int rc = op(why);
    std::vector<std::string> notes;
    if (rc != SQLITE_OK && SqliteFile::IsCorruption(rc)) {
      std::string replaceError;
      // The text describes the damaged file, so it is fetched before Replace puts another in its
      // place.
      const std::string damage = why.empty() ? file_.ErrorText(rc) : why;
      if (file_.Replace(damage, replaceError, notes)) {
        // Without this, a failure of the second run would be reported with the text of the first.
        why.clear();
        // There is no third run: if the fresh file reports damage too, the request ends as
        // StorageFailed.
        rc = op(why);
      } else {
        // rc still holds the damage code here, so the request falls through to the failure path.
        notes.push_back("cannot use " + path_.string() + ": " + replaceError);
      }
    }
    if (rc == SQLITE_OK) {
      Post(std::move(notes));
      return true;
    }
    // The open check comes first because a closed file has no message of its own to offer.
    // Otherwise OP's own text wins over the connection's, which a ROLLBACK may have changed since.
    const std::string what = !file_.isOpen() ? "the file is closed"
                             : why.empty()   ? file_.ErrorText(rc)
                                             : why;
    error = MakeError(BackendErrorCode::StorageFailed, call, what);
    notes.push_back(std::string(call) + ": " + what);
    Post(std::move(notes));
    return false;
  }

  // Log lines for the frame loop, with whatever went wrong in closing the file meanwhile.
  void Post(std::vector<std::string> notes) {
    for (std::string& p : file_.TakeCloseProblems()) notes.push_back(std::move(p));
    PostLogLines(std::move(notes));
  }

  fs::path path_;
  SqliteFile file_;
};

/// What the worker owns: the store and the session of the last successful login.
struct LocalBackend::Shared {
  explicit Shared(fs::path path) : store(std::move(path)), worker("local backend") {}
  Store store;
  // Empty until a login succeeds, and again once that account is deleted. It is kept in memory
  // only, so each run has to log in before it can send statistics.
  std::string sessionPlayerId;  // worker thread only
  SerialWorker worker;          // last: stopped before the store it works on goes
};

LocalBackendOptions LocalBackendOptions::FromEnvironment() {
  LocalBackendOptions o;
  const char* text = std::getenv("SKYBIRD_BACKEND_FAIL_LOGINS");
  // An unset variable and an empty one both leave the defaults, under which no login is made to
  // fail.
  if (!text || !*text) return o;
  const std::string value = text;
  if (value == "all") {
    o.failFirstLogins = -1;
    eng::Log::Info("local backend: every login will fail");
    return o;
  }
  char* end = nullptr;
  const long n = std::strtol(value.c_str(), &end, 10);
  // The whole text must be a number: "12x" stops at the x and is refused. The upper bound keeps
  // the value within an int and also catches input too large for strtol, which then returns the
  // largest long.
  if (*end != '\0' || n < 0 || n > 1'000'000'000) {
    eng::Log::Warning("SKYBIRD_BACKEND_FAIL_LOGINS=\"" + value +
                      "\" is neither a count nor \"all\"; ignored");
    return o;
  }
  o.failFirstLogins = static_cast<int>(n);
  if (n > 0) eng::Log::Info("local backend: the first " + value + " login(s) will fail");
  return o;
}

fs::path LocalBackend::FilePath(const fs::path& dataDir) {
  return dataDir / "backend.sqlite";
}

// The path is built from the member, since the parameter has been moved from by then. This relies
// on dataDir_ being declared before shared_.
LocalBackend::LocalBackend(fs::path dataDir, Options options)
    : dataDir_(std::move(dataDir)),
      options_(options),
      shared_(std::make_unique<Shared>(FilePath(dataDir_))) {}

LocalBackend::~LocalBackend() {
  // Queued jobs hold a plain pointer to the shared state, so they must all have run before shared_
  // is destroyed. The worker's own destructor calls Stop again, which then finds nothing to do.
  shared_->worker.Stop();
}

void LocalBackend::LoginWithDeviceId(const DeviceLoginRequest& request, LoginSuccess onSuccess,
                                     Failure onFailure) {
  // Everything the job needs is copied now: the worker never reads this object's settings.
  const bool failThisOne = options_.failFirstLogins < 0 || loginsSent_ < options_.failFirstLogins;
  // Counted after the test above, on the calling thread: with failFirstLogins at 2, the calls that
  // find 0 and 1 here fail and the third reaches the store.
  ++loginsSent_;
  // Called by the job, but the handlers run later on the frame-loop thread. The posted function
  // therefore holds its own copies of the result, the error and the handlers. Exactly one outcome
  // is delivered, and a handler that was not given is skipped.
  auto answer = [onSuccess = std::move(onSuccess), onFailure = std::move(onFailure)](
                    bool ok, LoginResult result, BackendError error) {
    eng::MainThreadDispatcher::Get().Post([=] {
      if (ok) {
        if (onSuccess) onSuccess(result);
      } else if (onFailure) {
        onFailure(error);
      }
    });
  };
  Shared* shared = shared_.get();
  // The title is captured as it stands now, so a later SetTitleId does not change a login that is
  // already queued.
  shared->worker.Post([shared, title = titleId_, request, failThisOne, answer] {
    auto fail = [&](BackendErrorCode code, std::string message) {
      answer(false, {}, MakeError(code, kLoginCall, std::move(message)));
    };
    if (failThisOne)
      return fail(BackendErrorCode::ServiceUnavailable, "the service is not reachable");
    if (title.empty()) return fail(BackendErrorCode::TitleNotSet, "the title identifier is empty");
    if (!IsPlainId(request.deviceId))
      return fail(BackendErrorCode::InvalidRequest,
                  "the device identifier is missing or malformed");
    Store::Login login = shared->store.LogIn(title, request.deviceId, request.createAccount);
    // Only a success changes the session; after a failed login, an earlier one stays in force.
    if (login.ok) shared->sessionPlayerId = login.result.playerId;
    answer(login.ok, login.result, login.error);
  });
}

void LocalBackend::UpdatePlayerStatistics(const StatisticsRequest& request,
                                          StatisticsSuccess onSuccess, Failure onFailure) {
  auto answer = [onSuccess = std::move(onSuccess), onFailure = std::move(onFailure)](
                    bool ok, BackendError error) {
    eng::MainThreadDispatcher::Get().Post([=] {
      if (ok) {
        if (onSuccess) onSuccess(StatisticsResult{});
      } else if (onFailure) {
        onFailure(error);
      }
    });
  };
  Shared* shared = shared_.get();
  // All checks run inside the job, so even a request refused for its content gets its answer
  // through the dispatcher and never during this call.
  shared->worker.Post([shared, title = titleId_, request, answer] {
    auto fail = [&](BackendErrorCode code, std::string message) {
      answer(false, MakeError(code, kStatisticsCall, std::move(message)));
    };
    if (title.empty()) return fail(BackendErrorCode::TitleNotSet, "the title identifier is empty");
    // Tested when the job runs, not when the request is made. An update sent right after a login,
    // without waiting for its answer, is therefore accepted if that login succeeds, because jobs
    // run in order.
    if (shared->sessionPlayerId.empty())
      return fail(BackendErrorCode::NotLoggedIn, "log in before sending statistics");
    if (request.statistics.empty())
      return fail(BackendErrorCode::InvalidRequest, "the update holds no statistic");
    // Every name is checked before the store is touched, so one bad name refuses the whole update
    // and nothing is written.
    for (const StatisticUpdate& u : request.statistics)
      if (!IsPlainId(u.name))
        return fail(BackendErrorCode::InvalidRequest, "a statistic name is missing or malformed");
    BackendError error;
    const bool ok = shared->store.SetStatistics(shared->sessionPlayerId, request.statistics, error);
    answer(ok, error);
  });
}

void LocalBackend::DeleteAccount(const AccountDeletionRequest& request,
                                 DeletionProgress onProgress, Failure onFailure) {
  // An empty state selects the failure handler; otherwise the progress handler gets the state.
  auto answer = [onProgress = std::move(onProgress), onFailure = std::move(onFailure)](
                    std::optional<AccountDeletion> state, BackendError error) {
    eng::MainThreadDispatcher::Get().Post([=] {
      if (state) {
        if (onProgress) onProgress(*state);
      } else if (onFailure) {
        onFailure(error);
      }
    });
  };
  Shared* shared = shared_.get();
  shared->worker.Post([shared, title = titleId_, request, answer] {
    auto fail = [&](BackendErrorCode code, std::string message) {
      answer(std::nullopt, MakeError(code, kDeleteCall, std::move(message)));
    };
    // A deletion here never waits, so there is never one to follow.
    if (request.followOnly) return answer(AccountDeletion::None, {});
    if (title.empty()) return fail(BackendErrorCode::TitleNotSet, "the title identifier is empty");
    if (!IsPlainId(request.deviceId))
      return fail(BackendErrorCode::InvalidRequest,
                  "the device identifier is missing or malformed");
    // The id has to be read before the deletion, because afterwards no row links the device to it.
    // It is compared with the session below, so that deleting another account does not end the
    // current login.
    const std::optional<std::string> gone = shared->store.PlayerId(title, request.deviceId);
    BackendError error;
    if (!shared->store.DeleteAccount(title, request.deviceId, error))
      return answer(std::nullopt, error);
    // The session of the account that went is over.
    if (gone && *gone == shared->sessionPlayerId) shared->sessionPlayerId.clear();
    // Also the answer when the device had no account, so repeating a deletion does no harm.
    answer(AccountDeletion::Done, {});
  });
}

void LocalBackend::WaitIdle() {
  // The handlers have not necessarily run when this returns: their answers are posted, and the
  // dispatcher still has to run them.
  shared_->worker.WaitIdle();
}

std::optional<std::string> LocalBackend::StoredPlayerId(const std::string& deviceId) {
  Shared* shared = shared_.get();
  // The question is queued like any request, so it sees the effect of everything asked for before
  // it and keeps the store off the calling thread. It must not be asked from inside a job, which
  // would wait for itself.
  return shared->worker.Ask(
      [shared, title = titleId_, deviceId] { return shared->store.PlayerId(title, deviceId); });
}

std::optional<std::int32_t> LocalBackend::StoredStatistic(const std::string& deviceId,
                                                          const std::string& name) {
  Shared* shared = shared_.get();
  // Waits its turn in the queue as StoredPlayerId does, and uses the title set at the time of the
  // call.
  return shared->worker.Ask([shared, title = titleId_, deviceId, name] {
    return shared->store.Statistic(title, deviceId, name);
  });
}

}  // namespace skybird::platform
