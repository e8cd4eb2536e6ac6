// The local backend: answers on the frame loop, accounts that outlast a restart, refusals,
// scripted outages, statistics in its file, bad files moved aside, a clean shutdown.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/dispatcher.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "platform/backend/local_backend.h"
#include "tests/engine/storage_scratch_dir.h"
#include "tests/game/open_files.h"

namespace skybird::platform {
namespace {

namespace fs = std::filesystem;

// Drives LocalBackend the way the game does: a request is queued for a worker, the worker works on
// the SQLite file and posts the answer, and the handler runs in the next world frame. The
// fixture's Login and Send wrap request, wait and frame into one call and return what the handlers
// recorded; tests about timing, shutdown or account deletion call the backend themselves.
// Statistics go to the account that logged in last, so the order of logins matters. Opening a
// backend again over the same directory shows what reached the file.
constexpr const char* kDevice = "0123456789abcdef0123456789abcdef";
constexpr const char* kOtherDevice = "fedcba9876543210fedcba9876543210";

// One login's answer as the handlers saw it.
struct LoginAnswer {
  // Counted so that a test can tell no answer (0) from a refusal (1 with ok false), and notice an
  // answer given twice.
  int calls = 0;
  bool ok = false;
  LoginResult result;
  BackendError error;
  // Until a handler sets it, this id equals that of no running thread, so a missing answer cannot
  // pass the thread check.
  std::thread::id thread;
};

// The same record for a statistics update; the success value is dropped because no test reads it.
struct StatAnswer {
  int calls = 0;
  bool ok = false;
  BackendError error;
};

class LocalBackendTest : public ::testing::Test {
 protected:
  void SetUp() override { eng::Log::Clear(); }

  // Sets the title as well, because a login without one is refused with TitleNotSet. Each call
  // uses the same directory, so a second backend sees the first one's file.
  std::unique_ptr<LocalBackend> Open(LocalBackend::Options options = {}) {
    auto b = std::make_unique<LocalBackend>(dir.path(), options);
    b->SetTitleId("TITLE-T");
    return b;
  }
  // Sends a login and delivers its answer with one frame, as the game would see it.
  LoginAnswer Login(LocalBackend& b, const std::string& device, bool create = true) {
    // Shared with both handlers, so the record stays valid even if an answer were to run after
    // this function has returned.
    auto answer = std::make_shared<LoginAnswer>();
    b.LoginWithDeviceId(
        {device, create},
        [answer](const LoginResult& r) {
          ++answer->calls;
          answer->ok = true;
          answer->result = r;
          answer->thread = std::this_thread::get_id();
        },
        [answer](const BackendError& e) {
          ++answer->calls;
          answer->error = e;
          answer->thread = std::this_thread::get_id();
        });
    // WaitIdle makes sure the answer is posted and the frame then runs it. The other way round,
    // the frame could pass before there was anything to deliver.
    b.WaitIdle();
    world.Frame(0.02);
    return *answer;
  }
  StatAnswer Send(LocalBackend& b, std::vector<StatisticUpdate> updates) {
    auto answer = std::make_shared<StatAnswer>();
    b.UpdatePlayerStatistics(
        {std::move(updates)},
        [answer](const StatisticsResult&) {
          ++answer->calls;
          answer->ok = true;
        },
        [answer](const BackendError& e) {
          ++answer->calls;
          answer->error = e;
        });
    b.WaitIdle();
    world.Frame(0.02);
    return *answer;
  }
  // Lists the files set aside as bad, known by the start of their name; the rest of the name is
  // left open.
  std::vector<std::string> MovedAside() const {
    std::vector<std::string> out;
    for (const std::string& name : dir.List())
      if (name.rfind("backend.sqlite.corrupt-", 0) == 0) out.push_back(name);
    return out;
  }

  skybird_test::ScratchDir dir;
  eng::World world;
};

TEST_F(LocalBackendTest, AnswersComeOnTheFrameLoopThreadWithTheNextFrame) {
  auto b = Open();
  auto answer = std::make_shared<LoginAnswer>();
  b->LoginWithDeviceId(
      {kDevice, true},
      [answer](const LoginResult&) {
        ++answer->calls;
        answer->thread = std::this_thread::get_id();
      },
      nullptr);
  EXPECT_EQ(answer->calls, 0) << "never from inside the call";
  // What a headless run waits for before each frame: the answer is posted by then.
  ASSERT_TRUE(eng::MainThreadDispatcher::Get().WaitIdle(60));
  EXPECT_EQ(answer->calls, 0) << "the worker posts; it never calls the handler itself";
  world.Frame(0.02);
  EXPECT_EQ(answer->calls, 1);
  EXPECT_EQ(answer->thread, std::this_thread::get_id());
  // A second frame, to show that a delivered answer is not delivered again.
  world.Frame(0.02);
  EXPECT_EQ(answer->calls, 1);
}

TEST_F(LocalBackendTest, DeviceKeepsItsAccountAcrossRestarts) {
  std::string player;
  {
    auto b = Open();
    LoginAnswer first = Login(*b, kDevice);
    ASSERT_TRUE(first.ok) << first.error.Report();
    EXPECT_TRUE(first.result.newlyCreated);
    EXPECT_FALSE(first.result.playerId.empty());
    player = first.result.playerId;
    LoginAnswer again = Login(*b, kDevice);
    EXPECT_FALSE(again.result.newlyCreated);
    EXPECT_EQ(again.result.playerId, player);
  }
  auto b = Open();
  // With create off, the login can succeed only if the account was read back from the file.
  LoginAnswer restarted = Login(*b, kDevice, /*create=*/false);
  ASSERT_TRUE(restarted.ok) << restarted.error.Report();
  EXPECT_FALSE(restarted.result.newlyCreated);
  EXPECT_EQ(restarted.result.playerId, player);
  EXPECT_EQ(b->StoredPlayerId(kDevice), player);

  LoginAnswer other = Login(*b, kOtherDevice);
  EXPECT_TRUE(other.result.newlyCreated);
  EXPECT_NE(other.result.playerId, player);
  // Accounts belong to a title: the same device under another title is someone else.
  b->SetTitleId("OTHER-TITLE");
  // Create is off here too, so the failure shows that no account exists under the new title, where
  // a creating login would have hidden it.
  EXPECT_FALSE(Login(*b, kDevice, /*create=*/false).ok);
  EXPECT_EQ(MovedAside().size(), 0u);
}

TEST_F(LocalBackendTest, LoginRefusals) {
  struct Case {
    const char* what;
    std::string title;
    std::string device;
    bool create;
    BackendErrorCode code;
  };
  const std::vector<Case> cases = {
      {"no title", "", kDevice, true, BackendErrorCode::TitleNotSet},
      {"no device id", "TITLE-T", "", true, BackendErrorCode::InvalidRequest},
      {"control character", "TITLE-T", std::string("ab\ncd"), true,
       BackendErrorCode::InvalidRequest},
      {"overlong id", "TITLE-T", std::string(500, 'a'), true, BackendErrorCode::InvalidRequest},
      {"unknown device, no create", "TITLE-T", kOtherDevice, false,
       BackendErrorCode::AccountNotFound},
  };
  auto b = Open();
  for (const Case& c : cases) {
    // One backend serves all the cases, so the title is set each time; the first case leaves it
    // empty.
    b->SetTitleId(c.title);
    LoginAnswer a = Login(*b, c.device, c.create);
    // A refusal must reach exactly one handler, once.
    EXPECT_EQ(a.calls, 1) << c.what;
    EXPECT_FALSE(a.ok) << c.what;
    EXPECT_EQ(a.error.code, c.code) << c.what;
    const std::string report = b->ErrorReport(a.error);
    EXPECT_NE(report.find("LoginWithDeviceId"), std::string::npos) << report;
    EXPECT_NE(report.find(BackendErrorCodeName(c.code)), std::string::npos) << report;
  }
  b->SetTitleId("TITLE-T");
  // The refused login with create off must not have left an account behind.
  EXPECT_EQ(b->StoredPlayerId(kOtherDevice), std::nullopt);
}

TEST_F(LocalBackendTest, ScriptedOutageFailsTheFirstLogins) {
  // Two logins fail and the third goes through.
  auto b = Open({2});
  EXPECT_EQ(Login(*b, kDevice).error.code, BackendErrorCode::ServiceUnavailable);
  EXPECT_EQ(Login(*b, kDevice).error.code, BackendErrorCode::ServiceUnavailable);
  EXPECT_EQ(b->StoredPlayerId(kDevice), std::nullopt) << "a failed login makes no account";
  EXPECT_TRUE(Login(*b, kDevice).ok);

  // -1 stands for an outage without end; five attempts are made here, well past the two of the
  // case above.
  auto down = std::make_unique<LocalBackend>(dir.path() / "elsewhere", LocalBackend::Options{-1});
  fs::create_directories(dir.path() / "elsewhere");
  down->SetTitleId("TITLE-T");
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(Login(*down, kDevice).ok);
}

TEST_F(LocalBackendTest, OutageFromTheEnvironment) {
  struct Case {
    const char* value;
    int expected;
    bool warned;
  };
  // A number must fill the whole value: "3x" is not read as 3 but gives 0 and a warning. "all"
  // becomes -1, yet a negative number typed in is refused. An empty value counts as no outage and
  // brings no warning.
  const std::vector<Case> cases = {
      {"3", 3, false}, {"0", 0, false}, {"all", -1, false}, {"", 0, false},
      {"-2", 0, true}, {"3x", 0, true}, {"lots", 0, true},
  };
  for (const Case& c : cases) {
    // Cleared for each value, or a warning from an earlier one would be taken for this one's.
    eng::Log::Clear();
    ::setenv("SKYBIRD_BACKEND_FAIL_LOGINS", c.value, 1);
    EXPECT_EQ(LocalBackendOptions::FromEnvironment().failFirstLogins, c.expected) << c.value;
    EXPECT_EQ(skybird_test::LogHas({"SKYBIRD_BACKEND_FAIL_LOGINS"}), c.warned) << c.value;
  }
  ::unsetenv("SKYBIRD_BACKEND_FAIL_LOGINS");
  EXPECT_EQ(LocalBackendOptions::FromEnvironment().failFirstLogins, 0);
}

TEST_F(LocalBackendTest, StatisticsNeedALoginAndKeepTheLatestValue) {
  {
    auto b = Open();
    EXPECT_EQ(Send(*b, {{"Coins", 10}}).error.code, BackendErrorCode::NotLoggedIn);
    ASSERT_TRUE(Login(*b, kDevice).ok);
    // An account without the statistic answers nullopt, so a missing value differs from a stored
    // 0.
    EXPECT_EQ(b->StoredStatistic(kDevice, "Coins"), std::nullopt);

    EXPECT_TRUE(Send(*b, {{"Coins", 10}}).ok);
    // Coins goes from 10 to 15, which replaces the old value and does not add to it, while
    // PlayLevel is created in the same update.
    EXPECT_TRUE(Send(*b, {{"Coins", 15}, {"PlayLevel", 7}}).ok);
    // The smallest 32-bit int, written as a subtraction because 2147483648 does not fit an int and
    // so cannot simply be negated.
    EXPECT_TRUE(Send(*b, {{"AdRewarded", -2147483647 - 1}}).ok);
    EXPECT_EQ(b->StoredStatistic(kDevice, "Coins"), 15);
    EXPECT_EQ(b->StoredStatistic(kDevice, "PlayLevel"), 7);
    EXPECT_EQ(b->StoredStatistic(kDevice, "AdRewarded"), -2147483647 - 1);
    EXPECT_EQ(b->StoredStatistic(kOtherDevice, "Coins"), std::nullopt);
  }
  auto b = Open();
  EXPECT_EQ(b->StoredStatistic(kDevice, "Coins"), 15) << "kept in the file";
}

TEST_F(LocalBackendTest, DeletingTheAccountRemovesItsStatisticsAndTheNextLoginStartsAfresh) {
  auto b = Open();
  const LoginAnswer first = Login(*b, kDevice);
  ASSERT_TRUE(first.ok);
  ASSERT_TRUE(Send(*b, {{"Coins", 10}, {"PlayLevel", 3}}).ok);
  ASSERT_TRUE(Login(*b, kOtherDevice).ok);
  ASSERT_TRUE(Send(*b, {{"Coins", 99}}).ok);
  // Logged in again so that the session belongs to the account about to be deleted; the check
  // after the deletion expects that session to be gone.
  ASSERT_TRUE(Login(*b, kDevice).ok);

  // Collects every state the deletion reports, so comparing the whole list also checks how many
  // there were. An error fails the test from inside the handler.
  auto heard = [&](AccountDeletionRequest request) {
    auto states = std::make_shared<std::vector<AccountDeletion>>();
    b->DeleteAccount(
        request, [states](AccountDeletion s) { states->push_back(s); },
        [](const BackendError& e) { ADD_FAILURE() << e.Report(); });
    b->WaitIdle();
    world.Frame(0.02);
    return *states;
  };
  EXPECT_EQ(heard({kDevice, true}), std::vector<AccountDeletion>{AccountDeletion::None})
      << "following finds nothing to follow, and starts nothing";
  EXPECT_EQ(b->StoredPlayerId(kDevice), first.result.playerId);

  // With the second field false the request starts the deletion; with true, as above, it only
  // follows one already under way.
  EXPECT_EQ(heard({kDevice, false}), std::vector<AccountDeletion>{AccountDeletion::Done});
  EXPECT_EQ(b->StoredPlayerId(kDevice), std::nullopt);
  EXPECT_EQ(b->StoredStatistic(kDevice, "Coins"), std::nullopt);
  EXPECT_EQ(b->StoredStatistic(kOtherDevice, "Coins"), 99) << "another player's stays";
  EXPECT_EQ(Send(*b, {{"Coins", 11}}).error.code, BackendErrorCode::NotLoggedIn)
      << "the session went with the account";
  {
    // Opened beside the first backend, so the answer comes from the file and not from what the
    // first one holds in memory.
    auto reopened = Open();  // nothing of it comes back from the file
    EXPECT_EQ(reopened->StoredPlayerId(kDevice), std::nullopt);
  }

  const LoginAnswer again = Login(*b, kDevice);
  ASSERT_TRUE(again.ok);
  EXPECT_TRUE(again.result.newlyCreated);
  // The device gets a new player id; the deleted one is not handed out again to it.
  EXPECT_NE(again.result.playerId, first.result.playerId);
  EXPECT_EQ(b->StoredStatistic(kDevice, "PlayLevel"), std::nullopt);
}

TEST_F(LocalBackendTest, BadStatisticsUpdatesChangeNothing) {
  auto b = Open();
  ASSERT_TRUE(Login(*b, kDevice).ok);
  ASSERT_TRUE(Send(*b, {{"Coins", 10}}).ok);
  EXPECT_EQ(Send(*b, {}).error.code, BackendErrorCode::InvalidRequest);
  // All of an update or none of it.
  EXPECT_EQ(Send(*b, {{"Coins", 99}, {"", 1}}).error.code, BackendErrorCode::InvalidRequest);
  // Coins 99 was valid and came first in the list, but the empty name after it refuses the whole
  // update, so the value stays 10.
  EXPECT_EQ(b->StoredStatistic(kDevice, "Coins"), 10);
}

TEST_F(LocalBackendTest, NamesAreStoredAsTextNeverAsCommands) {
  auto b = Open();
  // Pasted into an SQL statement, the quote and bracket would end it and the rest would run as a
  // command. Bound as a value it is merely an odd device id.
  const std::string device = "dev'); DROP TABLE accounts; --";
  ASSERT_TRUE(Login(*b, device).ok);
  const std::string name = "x', 1, 1); DELETE FROM statistics; --";
  ASSERT_TRUE(Send(*b, {{"Coins", 10}}).ok);
  ASSERT_TRUE(Send(*b, {{name, 5}}).ok);
  // The value is found under the very same text, and the two checks after it show that the other
  // statistic and the account are still there.
  EXPECT_EQ(b->StoredStatistic(device, name), 5);
  EXPECT_EQ(b->StoredStatistic(device, "Coins"), 10);
  EXPECT_TRUE(b->StoredPlayerId(device).has_value());
}

TEST_F(LocalBackendTest, BadFileIsMovedAsideAndAFreshOneStarted) {
  // Makes an SQLite file of some other program at PATH.
  auto foreignDb = [](const fs::path& path, const char* sql) {
    sqlite3* db = nullptr;
    // An ASSERT in a lambda leaves only the lambda, so the test itself goes on after a failure
    // here.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  };
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
  };
  // The cases go from a file SQLite cannot read, through other layouts without the expected
  // version mark, to files that carry the mark but not the tables it promises.
  const std::vector<Case> cases = {
      {"text", [](const fs::path& p) { skybird_test::WriteFile(p, "not a database at all"); }},
      {"other program", [&](const fs::path& p) { foreignDb(p, "CREATE TABLE notes (body TEXT)"); }},
      {"later layout",
       [&](const fs::path& p) {
         // Version 7 where the backend's own layout is marked 1: a file with a later mark is set
         // aside, not read as far as possible.
         foreignDb(p, "CREATE TABLE accounts (player_id TEXT); PRAGMA user_version = 7");
       }},
      {"our version, other columns",
       [&](const fs::path& p) {
         foreignDb(p,
                   "CREATE TABLE accounts (player_id TEXT, title_id TEXT); "
                   "CREATE TABLE statistics (name TEXT); PRAGMA user_version = 1");
       }},
      {"our version, a table missing",
       [&](const fs::path& p) {
         // The accounts table is complete this time, so the file can be refused only for the
         // missing statistics table.
         foreignDb(p,
                   "CREATE TABLE accounts (player_id TEXT, title_id TEXT, device_id TEXT, "
                   "created_at INTEGER, last_login_at INTEGER); PRAGMA user_version = 1");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = LocalBackend::FilePath(dir.path());
    // Emptied for each case, so that the count of moved files below is this case's own.
    for (const std::string& name : dir.List()) fs::remove_all(dir.path() / name);
    c.make(file);
    // Taken before the backend opens the file; the moved copy must match it byte for byte.
    const std::string original = skybird_test::ReadFile(file);
    eng::Log::Clear();

    auto b = Open();
    LoginAnswer a = Login(*b, kDevice);
    ASSERT_TRUE(a.ok) << a.error.Report();
    // A new account shows that the login was served from a fresh file.
    EXPECT_TRUE(a.result.newlyCreated);
    const std::vector<std::string> moved = MovedAside();
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(skybird_test::ReadFile(dir.path() / moved[0]), original) << "kept as it was";
    EXPECT_TRUE(skybird_test::LogHas({"error: local backend", "moved it to"}));
    // The connection that found the file bad is closed, not left holding it.
    EXPECT_EQ(skybird_test::OpenFilesNamed(moved[0]), std::vector<std::string>{});
  }
}

// A commit that cannot take the file (another copy of the game is reading it) fails with
// SQLite's reason, not with the "not an error" the ROLLBACK after it leaves on the connection.
TEST_F(LocalBackendTest, AFailedWriteSaysWhyItFailed) {
  auto b = Open();
  // The login is done before the file is held, so that the statistics write is the one that fails.
  ASSERT_TRUE(Login(*b, kDevice).ok);
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open(LocalBackend::FilePath(dir.path()).c_str(), &reader), SQLITE_OK);
  // The SELECT takes a read lock, and the open transaction keeps it after the query is done, so
  // another connection cannot commit its write.
  ASSERT_EQ(
      sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM statistics", nullptr, nullptr, nullptr),
      SQLITE_OK);
  eng::Log::Clear();

  const StatAnswer a = Send(*b, {{"Coins", 10}});
  // The lock is let go only after the failed answer is in; the last check needs the file free
  // again.
  sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(reader);
  EXPECT_EQ(a.error.code, BackendErrorCode::StorageFailed);
  EXPECT_EQ(a.error.message, "database is locked");
  EXPECT_TRUE(skybird_test::LogHas({"error: local backend", "database is locked"}));
  EXPECT_FALSE(skybird_test::LogHas({"not an error"}));
  EXPECT_TRUE(Send(*b, {{"Coins", 11}}).ok) << "the next write goes through";
}

TEST_F(LocalBackendTest, UnusableStoreAnswersWithAFailure) {
  // A directory under the file's own name, which SQLite cannot open as a database.
  fs::create_directory(LocalBackend::FilePath(dir.path()));
  auto b = Open();
  LoginAnswer a = Login(*b, kDevice);
  // Even without a store the request is answered, so a waiting caller is not left hanging.
  EXPECT_EQ(a.calls, 1);
  EXPECT_EQ(a.error.code, BackendErrorCode::StorageFailed);
  EXPECT_TRUE(skybird_test::LogHas({"local backend", "is not a file"}));
  EXPECT_TRUE(fs::is_directory(LocalBackend::FilePath(dir.path()))) << "not ours to move";
}

TEST_F(LocalBackendTest, ShutdownFinishesQueuedRequests) {
  {
    auto b = Open();
    b->LoginWithDeviceId({kDevice, true}, nullptr, nullptr);
    // Queued without waiting for the login. They can succeed only because the worker takes
    // requests in order, and the value 50 left at the end shows that the last one was written too.
    for (int i = 1; i <= 50; ++i) b->UpdatePlayerStatistics({{{"Coins", i}}}, nullptr, nullptr);
  }                   // destroyed with most of the work still queued
  world.Frame(0.02);  // answers for nobody: nothing to run, nothing to crash
  auto b = Open();
  EXPECT_EQ(b->StoredStatistic(kDevice, "Coins"), 50);
}

// A profile moves between devices only through a server: every call of it says so, once, on
// the frame loop, and nothing is kept.
TEST_F(LocalBackendTest, ProfileTransferCallsAnswerThatTheyNeedAServer) {
  auto b = Open();
  // Logged in first, so the refusals below cannot be put down to a missing session.
  ASSERT_TRUE(Login(*b, kDevice).ok);
  std::vector<BackendError> errors;
  int successes = 0;
  // Capturing locals by reference is enough, because the frame that runs the handlers comes before
  // the test ends.
  auto failed = [&errors](const BackendError& e) { errors.push_back(e); };
  b->SaveProfileWithCode(R"({"Coins": 5})", [&](const ProfileCode&) { ++successes; }, failed);
  b->PeekProfileCode("12345678", [&](const ProfileOffer&) { ++successes; }, failed);
  b->LinkWithProfileCode("12345678", "link-key-0000000001", [&](const ProfileOffer&) { ++successes; },
                         failed);
  EXPECT_TRUE(errors.empty()) << "never inside the call";
  b->WaitIdle();
  world.Frame(0.02);
  // Three calls, three errors: each is answered once, and none through its success handler.
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(successes, 0);
  for (const BackendError& e : errors) {
    EXPECT_EQ(e.code, BackendErrorCode::NotAvailable);
    EXPECT_NE(e.Report().find("NotAvailable: not available without a server"), std::string::npos)
        << e.Report();
  }
}

}  // namespace
}  // namespace skybird::platform
