// The HTTP client with no server to reach: every write kept on the device (across a restart),
// the login failing as unavailable, the reads answering what the device knows; the address
// check; the local stand-in's own board.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

#include "app/online_setup.h"
#include "engine/core/dispatcher.h"
#include "engine/device/data_dir.h"
#include "engine/core/log.h"
#include "platform/backend/http_backend.h"
#include "platform/gameservices/http_game_services.h"
#include "platform/gameservices/local_game_services.h"
#include "platform/online/online_service.h"
#include "platform/online/online_store.h"
#include "tests/engine/storage_scratch_dir.h"

namespace {

using namespace skybird::platform;

// A port of 127.0.0.1 where nothing listens: bound by the system, then let go.
int ClosedPort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  // Zeroing leaves the port at 0, which tells bind to pick any free port.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  // bind does not write the chosen port back into the address, so it is read from the socket here.
  // The length must hold the buffer size on entry, and the port comes back in network byte order,
  // hence ntohs.
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  close(s);
  return ntohs(a.sin_port);
}

// Runs what the services posted for the frame loop until DONE holds (at most ~5 s).
template <class Done>
void PumpUntil(Done done) {
  // The condition is tested before each drain, about 1 ms apart. Running out of rounds is no
  // failure by itself, so callers assert the awaited values afterwards.
  for (int i = 0; i < 5000 && !done(); ++i) {
    eng::MainThreadDispatcher::Get().Drain();
    usleep(1000);
  }
  // Runs what was still queued when the condition came true; if it held from the start, this is
  // the only drain.
  eng::MainThreadDispatcher::Get().Drain();
}

// One address and the normalized form that parsing must give for it.
struct UrlCase {
  const char* text;
  const char* base;  // nullptr: refused
};

TEST(ServiceUrlTest, TakesPlainHttpAddressesOnly) {
  // https and a path are taken too, the path losing its trailing slash. Ports 0 and 65536 lie just
  // outside the valid 1 to 65535.
  const UrlCase cases[] = {
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
      {"https://games.example.com/skybird/", "https://games.example.com/skybird"},
      {"http://[::1]:9000", "http://[::1]:9000"},
      {"http://localhost", "http://localhost"},
      {"ftp://127.0.0.1", nullptr},
      {"127.0.0.1:8080", nullptr},
      {"http://", nullptr},
      {"http://user@host", nullptr},
      {"http://host:0", nullptr},
      {"http://host:65536", nullptr},
      {"http://host:80x", nullptr},
      {"http://host/a?b=c", nullptr},
      {"http://host/a#frag", nullptr},
      {"http://ho st", nullptr},
      {"http://host/\n", nullptr},
      {"http://-host", nullptr},
      {"", nullptr},
  };
  for (const UrlCase& c : cases) {
    // Fresh for each case, so a reason left by an earlier refusal cannot satisfy the check that
    // this one gave its own.
    std::string why;
    const std::optional<ServiceUrl> url = ServiceUrl::Parse(c.text, why);
    if (c.base) {
      ASSERT_TRUE(url) << c.text << ": " << why;
      EXPECT_EQ(url->base, c.base);
    } else {
      EXPECT_FALSE(url) << c.text;
      EXPECT_FALSE(why.empty()) << c.text;
    }
  }
}

// Start and Stop are called by the tests rather than by SetUp, so a test can fill the directory
// before the first start or restart on the same one. Port and directory belong to the fixture and
// stay the same across a restart.
class OfflineClientTest : public ::testing::Test {
 protected:
  void Start() {
    std::string why;
    OnlineService::Config config;
    // The result is dereferenced unchecked: this loopback form with a port is one that parsing
    // accepts.
    config.url = *ServiceUrl::Parse("http://127.0.0.1:" + std::to_string(port), why);
    config.dataDir = dir.path();
    service = OnlineService::Create(config, nullptr);
    backend = std::make_unique<HttpBackend>(service);
    backend->SetTitleId("5B1D2");
    services = std::make_unique<HttpGameServices>(service);
  }
  // Reverse order of Start: both clients were built on the service, so it is let go last.
  // Resetting empty pointers does nothing, so TearDown can call this whatever state the test left.
  void Stop() {
    services.reset();
    backend.reset();
    service.reset();
  }
  void TearDown() override { Stop(); }

  int port = ClosedPort();
  // Declared before the service and its clients, so it is destroyed after them.
  skybird_test::ScratchDir dir;
  std::shared_ptr<OnlineService> service;
  std::unique_ptr<HttpBackend> backend;
  std::unique_ptr<HttpGameServices> services;
};

TEST_F(OfflineClientTest, WritesMadeWhileTheServerIsDownAreKeptAcrossARestart) {
  Start();
  std::optional<BackendError> loginError;
  backend->SetUserName("AirFrog7");
  backend->LoginWithDeviceId({"0123456789abcdef0123456789abcdef", true},
                             [](const LoginResult&) { FAIL() << "nothing answered the login"; },
                             [&](const BackendError& e) { loginError = e; });
  int kept = 0;
  backend->UpdatePlayerStatistics({{{"Coins", 10}}}, [&](const StatisticsResult&) { ++kept; },
                                  nullptr);
  backend->UpdatePlayerStatistics({{{"PlayLevel", 3}}}, [&](const StatisticsResult&) { ++kept; },
                                  nullptr);
  services->SubmitVerifiedScore("leaderboard_height_record", 42,
                                R"({"format": 1, "scene": "Level1", "seed": 7, "steps": []})");
  services->UnlockAchievement("achievement_cap");
  services->UnlockAchievement("achievement_cap");  // a second catch sends nothing more
  // The score and the unlocks have no callback, so only the login and the two updates can be
  // awaited here; WaitIdle below covers the rest.
  PumpUntil([&] { return loginError && kept == 2; });
  ASSERT_TRUE(loginError);
  EXPECT_EQ(loginError->code, BackendErrorCode::ServiceUnavailable);
  EXPECT_EQ(kept, 2) << "an update is answered once it is kept";
  service->WaitIdle();
  // Two statistics updates, one score and one unlock: the updates are not merged, the repeated
  // unlock adds nothing, and the failed login is not counted.
  EXPECT_EQ(service->PendingWrites(), 4);
  EXPECT_FALSE(service->LoggedIn());

  // A kill now loses nothing: the next start finds the same outbox.
  Stop();
  Start();
  EXPECT_EQ(service->PendingWrites(), 4);
  std::optional<LeaderboardView> board;
  services->LoadLeaderboard({"leaderboard_height_record", 10, 2, "AirFrog7"},
                            [&](const LeaderboardView& v) { board = v; });
  std::optional<AchievementsView> achievements;
  services->LoadAchievements({"achievement_sunglasses", "achievement_cap"},
                             [&](const AchievementsView& v) { achievements = v; });
  PumpUntil([&] { return board && achievements; });
  ASSERT_TRUE(board);
  EXPECT_EQ(board->source, ViewSource::LastSeen);
  EXPECT_TRUE(board->top.empty()) << "no list was ever seen";
  // The 42 submitted before the restart counts as the own best although no server ever took it.
  EXPECT_EQ(board->ownBest, 42);
  ASSERT_TRUE(achievements);
  EXPECT_EQ(achievements->source, ViewSource::LastSeen);
  // Stops the test before the indexing below. Answers follow the order of the ids asked for:
  // sunglasses first, then the cap.
  ASSERT_EQ(achievements->achievements.size(), 2u);
  EXPECT_FALSE(achievements->achievements[0].unlocked);
  EXPECT_TRUE(achievements->achievements[1].unlocked) << "an unlock not yet sent still counts";
  // Only a lower bound, as the moment depends on when the test runs; a time left at 0 would fail.
  EXPECT_GT(achievements->achievements[1].unlockedAt, 1700000000);
}

TEST_F(OfflineClientTest, TheLastBoardSeenIsShownWhenTheServerCannotBeReached) {
  {
    // The lists of an earlier visit, as the client keeps them.
    OnlineStore store(OnlineStore::FilePath(dir.path()));
    std::vector<std::string> notes;
    // The key is "board:" followed by the leaderboard id, so the load below finds this entry.
    store.SaveCache("board:leaderboard_height_record",
                    R"({"top": {"entries": [{"rank": 1, "playerId": "p1", "name": "AstroMan5",
                        "score": 88}]}, "around": {"entries": []}, "playerId": "p2",
                        "rank": null, "score": null})",
                    1767225600, notes);
    // Closed before Start opens the service on the same directory.
    store.Close();
    // The message is built only when the assertion fails, so front() is never called on an empty
    // list.
    ASSERT_TRUE(notes.empty()) << notes.front();
  }
  Start();
  std::optional<LeaderboardView> board;
  services->LoadLeaderboard({"leaderboard_height_record", 10, 2, ""},
                            [&](const LeaderboardView& v) { board = v; });
  PumpUntil([&] { return board.has_value(); });
  ASSERT_TRUE(board);
  EXPECT_EQ(board->source, ViewSource::LastSeen);
  // The time stored with the lists comes back, not the time of this load.
  EXPECT_EQ(board->fetchedAt, 1767225600);
  ASSERT_EQ(board->top.size(), 1u);
  EXPECT_EQ(board->top[0].name, "AstroMan5");
  EXPECT_EQ(board->top[0].score, 88);
  // A null rank in the stored answer becomes an empty optional, not rank 0.
  EXPECT_FALSE(board->playerRank);
}

TEST_F(OfflineClientTest, WritesTheServerCouldNeverTakeAreNotKept) {
  Start();
  std::optional<BackendError> bad;
  // The one call here with an error callback; the others can be judged only by the outbox count at
  // the end.
  backend->UpdatePlayerStatistics({{{"Coins; DROP TABLE", 1}}}, nullptr,
                                  [&](const BackendError& e) { bad = e; });
  services->SubmitVerifiedScore("leaderboard_height_record", 5, "not json");
  services->SubmitVerifiedScore("leaderboard_height_record", 100001, R"({"format": 1})");
  services->SubmitVerifiedScore("../admin", 5, R"({"format": 1})");
  // The id becomes part of the request path, as in /v1/achievements/achievement_cap/unlock, so
  // slashes and dots in it would change which path is addressed.
  services->UnlockAchievement("achievement_cap/../../x");
  services->SubmitScore("leaderboard_height_record", 9);  // no recording: the device's best only
  PumpUntil([&] { return bad.has_value(); });
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->code, BackendErrorCode::InvalidRequest);
  service->WaitIdle();
  // With no server to reach, an accepted write would still be waiting, so 0 means that none was
  // queued.
  EXPECT_EQ(service->PendingWrites(), 0);
}

TEST(OnlineSetupTest, TheFlagOrTheSettingPicksTheServerAndABadSettingKeepsTheStandIns) {
  skybird_test::ScratchDir dir;
  // Process-wide setting, made before any services are installed so that they work in the scratch
  // directory.
  eng::DataDir::SetCurrent(dir.path().string());
  // Emptied so that the message looked for below can only come from this test.
  eng::Log::Clear();
  EXPECT_EQ(skybird::InstallOnlineServices("", ""), "");
  EXPECT_NE(dynamic_cast<skybird::platform::LocalGameServices*>(
                &GameServicesClient::Shared()),
            nullptr);
  EXPECT_EQ(skybird::InstallOnlineServices("", "ftp://games.example.com"), "");
  const std::vector<std::string>& log = eng::Log::Lines();
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) {
    return l.find("backend.url is no http:// or https:// address") != std::string::npos;
  }));
  EXPECT_EQ(dynamic_cast<HttpBackend*>(&BackendClient::Shared()), nullptr);
  // The flag wins over the setting.
  EXPECT_EQ(skybird::InstallOnlineServices("http://127.0.0.1:9/", "http://127.0.0.1:8"),
            "http://127.0.0.1:9");
  EXPECT_NE(dynamic_cast<HttpBackend*>(&BackendClient::Shared()), nullptr);
  EXPECT_NE(dynamic_cast<HttpGameServices*>(&GameServicesClient::Shared()), nullptr);
  // The shared clients are process-wide; left installed, the HTTP ones would reach later tests and
  // outlive the scratch directory.
  BackendClient::InstallShared(nullptr);
  GameServicesClient::InstallShared(nullptr);
}

TEST(LocalBoardTest, TheStandInAnswersWithItsOwnBoardAndUnlockDates) {
  skybird_test::ScratchDir dir;
  LocalGameServices local(dir.path());
  // Asked for before any score exists. The callbacks write to locals by reference, so the test has
  // to pump before they go out of scope.
  std::optional<LeaderboardView> empty;
  local.LoadLeaderboard({"leaderboard_height_record", 10, 2, "CaptainBird1"},
                        [&](const LeaderboardView& v) { empty = v; });
  local.SubmitScore("leaderboard_height_record", 12);
  // Lower than the 12 before it, so it must neither replace the best nor add a second row.
  local.SubmitScore("leaderboard_height_record", 7);
  local.UnlockAchievement("achievement_bubble");
  std::optional<LeaderboardView> board;
  local.LoadLeaderboard({"leaderboard_height_record", 10, 2, "CaptainBird1"},
                        [&](const LeaderboardView& v) { board = v; });
  std::optional<AchievementsView> achievements;
  local.LoadAchievements({"achievement_bubble", "achievement_cap"},
                         [&](const AchievementsView& v) { achievements = v; });
  EXPECT_FALSE(board) << "answers come on the frame loop, never inside the call";
  PumpUntil([&] { return empty && board && achievements; });
  ASSERT_TRUE(empty && board && achievements);
  // Still empty although delivered after the scores went in: an answer shows the board as it was
  // when asked for.
  EXPECT_TRUE(empty->top.empty());
  EXPECT_EQ(board->source, ViewSource::Device);
  ASSERT_EQ(board->top.size(), 1u);
  // The device keeps a single row, named after the player given in the request.
  EXPECT_EQ(board->top[0].name, "CaptainBird1");
  EXPECT_EQ(board->top[0].score, 12);
  EXPECT_EQ(board->playerRank, 1);
  EXPECT_EQ(board->ownBest, 12);
  EXPECT_TRUE(achievements->achievements[0].unlocked);
  EXPECT_GT(achievements->achievements[0].unlockedAt, 1700000000);
  EXPECT_FALSE(achievements->achievements[1].unlocked);
}

}  // namespace
