// Local game services: best and latest scores and unlocked achievements in SQLite, written on a
// background thread.
#include "platform/gameservices/local_game_services.h"

#include <chrono>
#include <utility>
#include <vector>

#include "engine/core/dispatcher.h"
#include "engine/core/log.h"
#include "platform/common/serial_worker.h"
#include "platform/common/sqlite_file.h"

namespace skybird::platform {

namespace fs = std::filesystem;

namespace {

// Counted in bytes, so an id with multi-byte UTF-8 characters reaches the limit with fewer
// characters.
constexpr std::size_t kMaxIdLength = 128;

// Each column list must match its CREATE TABLE text in name, type and order, because SqliteFile
// compares it with what the file reports. Changing the version or a column makes an existing file
// count as foreign: it is moved aside and the game starts with empty tables.
SqliteLayout Layout() {
  SqliteLayout layout;
  layout.version = 1;
  layout.tables = {
      {"scores",
       "CREATE TABLE scores ("
       "leaderboard_id TEXT PRIMARY KEY NOT NULL, "
       "best INTEGER NOT NULL, "
       "latest INTEGER NOT NULL, "
       "submissions INTEGER NOT NULL, "
       "updated_at INTEGER NOT NULL)",
       {{"leaderboard_id", "TEXT"},
        {"best", "INTEGER"},
        {"latest", "INTEGER"},
        {"submissions", "INTEGER"},
        {"updated_at", "INTEGER"}}},
      {"achievements",
       "CREATE TABLE achievements ("
       "achievement_id TEXT PRIMARY KEY NOT NULL, "
       "unlocked_at INTEGER NOT NULL)",
       {{"achievement_id", "TEXT"}, {"unlocked_at", "INTEGER"}}},
  };
  return layout;
}

// Wall-clock time, so a stamp can be earlier than one stored before it if the device's clock is
// set back.
std::int64_t NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Rejects control characters and DEL but lets non-ASCII text through. The bytes are read as
// unsigned char because UTF-8 bytes from 0x80 up would be negative in a signed char and fail the
// 0x20 test.
bool IsPlainId(const std::string& s) {
  if (s.empty() || s.size() > kMaxIdLength) return false;
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

// Lets worker code report without logging on its own thread. The lines are moved into the closure,
// since the job that made them may be over before the frame loop runs it.
void PostLogLines(std::vector<std::string> lines) {
  if (lines.empty()) return;
  eng::MainThreadDispatcher::Get().Post([lines = std::move(lines)] {
    for (const std::string& line : lines) eng::Log::Error("local game services: " + line);
  });
}

}  // namespace

/// The file's contents; used on the worker thread only.
class LocalGameServices::Store {
 public:
  explicit Store(fs::path path) : path_(std::move(path)) {}
  // Runs where the service ends (the frame-loop thread), after its worker has stopped.
  ~Store() {
    // Closed by hand, not left to the SqliteFile destructor, so that problems from this last close
    // can still be collected and logged.
    file_.Close();
    for (const std::string& p : file_.TakeCloseProblems())
      eng::Log::Error("local game services: " + p);
  }
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // One upsert keeps a single row per board. Submitting 50, 80 and then 60 leaves best 80, latest
  // 60 and submissions 3; ?2 fills both best and latest on the first insert.
  void Submit(const std::string& leaderboard, std::int64_t score) {
    Write("submit a score", [&] {
      // Local to the operation, so it is finalized before Write can call Replace, which needs
      // every statement gone to close the connection.
      SqliteStatement put(
          file_,
          "INSERT INTO scores (leaderboard_id, best, latest, submissions, "
          "updated_at) VALUES (?1, ?2, ?2, 1, ?3) ON CONFLICT (leaderboard_id) "
          "DO UPDATE SET best = max(best, excluded.best), latest = excluded.latest, "
          "submissions = submissions + 1, updated_at = excluded.updated_at");
      put.Bind(1, leaderboard).Bind(2, score).Bind(3, NowSeconds());
      const int rc = put.Run();
      // A finished statement ends in SQLITE_DONE, while Write takes SQLITE_OK as its sign of
      // success.
      return rc == SQLITE_DONE ? SQLITE_OK : rc;
    });
  }

  void Unlock(const std::string& achievement) {
    Write("unlock an achievement", [&] {
      // The first unlock's moment is kept; unlocking again changes nothing.
      SqliteStatement put(file_,
                          "INSERT OR IGNORE INTO achievements (achievement_id, unlocked_at) "
                          "VALUES (?1, ?2)");
      put.Bind(1, achievement).Bind(2, NowSeconds());
      const int rc = put.Run();
      return rc == SQLITE_DONE ? SQLITE_OK : rc;
    });
  }

  // An unusable file, a board with no row and a failed read all give nullopt. Reads do not replace
  // a file that went bad while open; only Write does.
  std::optional<std::int64_t> Score(const std::string& leaderboard, bool best) {
    if (!Ready()) return std::nullopt;
    // No check of prepared() is needed: if preparing failed, Bind does nothing and Step returns
    // the prepare error, which is not SQLITE_ROW.
    SqliteStatement find(file_, best ? "SELECT best FROM scores WHERE leaderboard_id = ?1"
                                     : "SELECT latest FROM scores WHERE leaderboard_id = ?1");
    find.Bind(1, leaderboard);
    if (find.Step() != SQLITE_ROW) return std::nullopt;
    return find.ColumnInt64(0);
  }

  // When ACHIEVEMENT was unlocked (unix seconds), if it was.
  std::optional<std::int64_t> UnlockedAt(const std::string& achievement) {
    if (!Ready()) return std::nullopt;
    SqliteStatement find(file_, "SELECT unlocked_at FROM achievements WHERE achievement_id = ?1");
    find.Bind(1, achievement);
    if (find.Step() != SQLITE_ROW) return std::nullopt;
    return find.ColumnInt64(0);
  }

  bool Unlocked(const std::string& achievement) {
    if (!Ready()) return false;
    SqliteStatement find(file_, "SELECT 1 FROM achievements WHERE achievement_id = ?1");
    find.Bind(1, achievement);
    return find.Step() == SQLITE_ROW;
  }

 private:
  // Opens the file on first use, so the disk work falls to the worker and not to the constructor.
  // A failed open leaves the file closed, so the next job tries again and reports again. Notes can
  // also come with a success, when a bad file was moved aside.
  bool Ready() {
    if (file_.isOpen()) return true;
    std::vector<std::string> notes;
    std::string why;
    const bool ok = file_.Open(path_, Layout(), why, notes);
    if (!ok) notes.push_back("cannot use " + path_.string() + ": " + why);
    Post(std::move(notes));
    return ok;
  }

  // Runs OP; a damaged file is moved aside and OP runs once more on a fresh one. A failure is
  // logged and the submission dropped, as the platform's own would be.
  template <class Op>
  void Write(const char* what, Op op) {
    // Ready has already reported why the file cannot be used.
    if (!Ready()) return;
    int rc = op();
    std::vector<std::string> notes;
    // Other failures, such as a lock held past the busy timeout or a full disk, leave the file in
    // place and are not retried.
    if (rc != SQLITE_OK && SqliteFile::IsCorruption(rc)) {
      std::string why;
      // The error text is built before Replace closes the connection it comes from. The fresh file
      // holds only what is written from now on; earlier rows stay in the file moved aside. If
      // Replace fails, rc keeps the first error and the failure line below is added too.
      if (file_.Replace(file_.ErrorText(rc), why, notes))
        rc = op();
      else
        notes.push_back("cannot use " + path_.string() + ": " + why);
    }
    if (rc != SQLITE_OK)
      notes.push_back(std::string("could not ") + what + ": " +
                      (file_.isOpen() ? file_.ErrorText(rc) : std::string("the file is closed")));
    Post(std::move(notes));
  }

  // Log lines for the frame loop, with whatever went wrong in closing the file meanwhile.
  void Post(std::vector<std::string> notes) {
    for (std::string& p : file_.TakeCloseProblems()) notes.push_back(std::move(p));
    PostLogLines(std::move(notes));
  }

  fs::path path_;
  SqliteFile file_;
};

// Held by pointer so its address stays fixed: queued jobs capture it raw.
struct LocalGameServices::Shared {
  explicit Shared(fs::path path) : store(std::move(path)), worker("local game services") {}
  Store store;
  SerialWorker worker;  // last: stopped before the store it works on goes
};

fs::path LocalGameServices::FilePath(const fs::path& dataDir) {
  return dataDir / "gameservices.sqlite";
}

// The path is built from dataDir_ because the parameter has been moved from by then.
LocalGameServices::LocalGameServices(fs::path dataDir)
    : dataDir_(std::move(dataDir)), shared_(std::make_unique<Shared>(FilePath(dataDir_))) {}

// Stop runs the jobs still queued, so scores submitted just before shutdown are written. The jobs'
// raw pointer stays valid because shared_ is destroyed only after this body.
LocalGameServices::~LocalGameServices() {
  shared_->worker.Stop();
}

void LocalGameServices::SubmitScore(const std::string& leaderboardId, std::int64_t score) {
  if (!IsPlainId(leaderboardId)) {
    eng::Log::Warning(
        "game services: a score for a missing or malformed leaderboard id is dropped");
    return;
  }
  // The job captures the pointer and copies of its arguments, not the service object or the
  // caller's references.
  Shared* shared = shared_.get();
  shared->worker.Post(
      [shared, leaderboardId, score] { shared->store.Submit(leaderboardId, score); });
}

void LocalGameServices::UnlockAchievement(const std::string& achievementId) {
  if (!IsPlainId(achievementId)) {
    eng::Log::Warning(
        "game services: an unlock of a missing or malformed achievement id is dropped");
    return;
  }
  Shared* shared = shared_.get();
  shared->worker.Post([shared, achievementId] { shared->store.Unlock(achievementId); });
}

// The id is not checked here: one with no stored row simply gives a view without rows, rank or
// score.
void LocalGameServices::LoadLeaderboard(const LeaderboardQuery& query, LeaderboardDone done) {
  Shared* shared = shared_.get();
  shared->worker.Post([shared, query, done = std::move(done)] {
    LeaderboardView view;
    view.source = ViewSource::Device;
    view.playerId = "device";
    // The device is the board's only player, so a best of 80 gives rank 1 and the same single row
    // in both top and around, whatever counts were asked for.
    if (std::optional<std::int64_t> best = shared->store.Score(query.leaderboardId, true)) {
      const LeaderboardEntry me{1, view.playerId, query.playerName, *best};
      view.top = {me};
      view.around = {me};
      view.playerRank = 1;
      view.playerScore = *best;
      view.ownBest = *best;
    }
    // The view is built on the worker, but the callback belongs to the frame loop, so the finished
    // view is handed over by value.
    eng::MainThreadDispatcher::Get().Post([done, view = std::move(view)] {
      if (done) done(view);
    });
  });
}

void LocalGameServices::LoadAchievements(const std::vector<std::string>& ids,
                                         AchievementsDone done) {
  Shared* shared = shared_.get();
  shared->worker.Post([shared, ids, done = std::move(done)] {
    AchievementsView view;
    view.source = ViewSource::Device;
    for (const std::string& id : ids) {
      const std::optional<std::int64_t> at = shared->store.UnlockedAt(id);
      // A locked id becomes {id, false, 0}; so does each id when the file cannot be opened.
      view.achievements.push_back({id, at.has_value(), at.value_or(0)});
    }
    eng::MainThreadDispatcher::Get().Post([done, view = std::move(view)] {
      if (done) done(view);
    });
  });
}

// Waits for the worker's jobs only. Callbacks those jobs handed to the dispatcher may still be
// waiting for the frame loop.
void LocalGameServices::WaitIdle() {
  shared_->worker.WaitIdle();
}

// Queued behind earlier submissions, so it sees each score submitted before the call, at the price
// of blocking until those writes are done.
std::optional<std::int64_t> LocalGameServices::BestScore(const std::string& leaderboardId) {
  Shared* shared = shared_.get();
  return shared->worker.Ask(
      [shared, leaderboardId] { return shared->store.Score(leaderboardId, true); });
}

std::optional<std::int64_t> LocalGameServices::LatestScore(const std::string& leaderboardId) {
  Shared* shared = shared_.get();
  return shared->worker.Ask(
      [shared, leaderboardId] { return shared->store.Score(leaderboardId, false); });
}

// False also stands for a file that could not be opened or read.
bool LocalGameServices::IsUnlocked(const std::string& achievementId) {
  Shared* shared = shared_.get();
  return shared->worker.Ask(
      [shared, achievementId] { return shared->store.Unlocked(achievementId); });
}

}  // namespace skybird::platform
