// "Delete my data" in the HTTP client's own logic, against a small in-process stand-in of the
// server's account rules (the real server is tested by tests/online/client_test.py): what was
// queued before the deletion is never sent, a lost answer or an expired session ends in one
// deleted account and a fresh one, and a deletion asked for before any login waits for it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <optional>

#include "engine/core/dispatcher.h"
#include "platform/backend/http_backend.h"
#include "platform/gameservices/http_game_services.h"
#include "platform/online/online_service.h"
#include "tests/engine/storage_scratch_dir.h"

namespace {

using namespace skybird::platform;
using Json = nlohmann::json;

constexpr const char* kDevice = "0123456789abcdef0123456789abcdef";

HttpResponse Reply(int status, std::string body) {
  HttpResponse r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

/// Accounts by device, sessions by token, and what came in; answered inline like libcurl.
struct Server {
  std::mutex m;
  bool up = true;
  bool loseNextDeleteAnswer = false;  // applies the deletion, then the answer never arrives
  std::map<std::string, std::string> accounts;  // device -> player id
  std::map<std::string, std::string> sessions;  // token -> player id
  std::vector<std::string> received;            // "METHOD path" of each request that arrived
  int nextId = 1;

  HttpResponse Answer(const HttpRequest& r) {
    std::lock_guard<std::mutex> lock(m);
    if (!up) return Reply(0, "");
    const std::string path = r.url.substr(r.url.find("/v1/"));
    received.push_back(r.method + " " + path);
    if (path == "/v1/login") {
      const Json body = Json::parse(r.body);
      const std::string device = body["deviceId"];
      if (!accounts.count(device)) accounts[device] = "P" + std::to_string(nextId++);
      const std::string token = "token" + std::to_string(nextId++);
      sessions[token] = accounts[device];
      return Reply(200, Json{{"playerId", accounts[device]}, {"token", token}}.dump());
    }
    auto session = sessions.find(r.token);
    if (session == sessions.end()) return Reply(401, R"({"error": "Unauthorized"})");
    if (r.method == "DELETE") {
      const std::string gone = session->second;
      for (auto it = accounts.begin(); it != accounts.end();)
        it = it->second == gone ? accounts.erase(it) : std::next(it);
      for (auto it = sessions.begin(); it != sessions.end();)
        it = it->second == gone ? sessions.erase(it) : std::next(it);
      if (loseNextDeleteAnswer) {
        loseNextDeleteAnswer = false;
        return Reply(0, "");
      }
      return Reply(200, R"({"deleted": true})");
    }
    return Reply(200, R"({"duplicate": false})");
  }
  std::optional<std::string> Account() {
    std::lock_guard<std::mutex> lock(m);
    auto it = accounts.find(kDevice);
    return it == accounts.end() ? std::nullopt : std::optional(it->second);
  }
  int Count(const std::string& what) {
    std::lock_guard<std::mutex> lock(m);
    return static_cast<int>(std::count(received.begin(), received.end(), what));
  }
};

class Transport : public HttpTransport {
 public:
  explicit Transport(std::shared_ptr<Server> s) : server_(std::move(s)) {}
  bool AnswersInline() const override { return true; }
  void Send(const HttpRequest& request, Done done) override { done(server_->Answer(request)); }

 private:
  std::shared_ptr<Server> server_;
};

template <class Done>
void PumpUntil(Done done) {
  for (int i = 0; i < 5000 && !done(); ++i) {
    eng::MainThreadDispatcher::Get().Drain();
    usleep(1000);
  }
  eng::MainThreadDispatcher::Get().Drain();
}

class DeletionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    OnlineService::Config config;
    config.url = *ServiceUrl::Parse("http://127.0.0.1:9", why);
    config.dataDir = dir.path();
    service = OnlineService::Create(config, std::make_unique<Transport>(server));
    backend = std::make_unique<HttpBackend>(service);
    backend->SetTitleId("5B1D2");
    services = std::make_unique<HttpGameServices>(service);
  }
  void TearDown() override {
    services.reset();
    backend.reset();
    service.reset();
  }
  std::optional<std::string> Login() {
    std::optional<std::string> id;
    bool answered = false;
    backend->LoginWithDeviceId(
        {kDevice, true},
        [&](const LoginResult& r) {
          id = r.playerId;
          answered = true;
        },
        [&](const BackendError&) { answered = true; });
    PumpUntil([&] { return answered; });
    return id;
  }
  void Delete() {
    backend->DeleteAccount(
        {kDevice, false}, [this](AccountDeletion s) { heard.push_back(s); },
        [](const BackendError& e) { ADD_FAILURE() << e.Report(); });
    service->WaitIdle();
    eng::MainThreadDispatcher::Get().Drain();
  }
  bool Done() const { return !heard.empty() && heard.back() == AccountDeletion::Done; }

  std::shared_ptr<Server> server = std::make_shared<Server>();
  skybird_test::ScratchDir dir;
  std::shared_ptr<OnlineService> service;
  std::unique_ptr<HttpBackend> backend;
  std::unique_ptr<HttpGameServices> services;
  std::vector<AccountDeletion> heard;
};

TEST_F(DeletionTest, WhatWasQueuedBeforeIsNeverSentAndALostAnswerEndsInAFreshAccount) {
  const std::optional<std::string> first = Login();
  ASSERT_TRUE(first);
  service->WaitIdle();
  server->up = false;  // what the player does now waits in the outbox
  backend->UpdatePlayerStatistics({{{"Coins", 10}}}, nullptr, nullptr);
  services->UnlockAchievement("achievement_cap");
  service->WaitIdle();
  ASSERT_EQ(service->PendingWrites(), 2);

  Delete();
  EXPECT_EQ(heard, std::vector<AccountDeletion>{AccountDeletion::Waiting});
  EXPECT_EQ(service->PendingWrites(), 1) << "the deletion alone is kept";

  // The server comes back; it deletes, but its answer is lost: the repeat finds no session.
  server->up = true;
  server->loseNextDeleteAnswer = true;
  service->RetryNow();
  service->WaitIdle();
  EXPECT_EQ(server->Account(), std::nullopt);
  service->RetryNow();
  PumpUntil([&] { return Done(); });
  ASSERT_TRUE(Done());
  service->WaitIdle();
  EXPECT_EQ(server->Count("DELETE /v1/account"), 2);
  EXPECT_EQ(server->Count("POST /v1/statistics"), 0) << "nothing queued before is ever sent";
  EXPECT_EQ(server->Count("POST /v1/achievements/achievement_cap/unlock"), 0);
  EXPECT_EQ(service->PendingWrites(), 0);

  // The next write goes to a fresh account, and the unlock is new to it.
  services->UnlockAchievement("achievement_cap");
  service->WaitIdle();
  EXPECT_EQ(server->Count("POST /v1/achievements/achievement_cap/unlock"), 1);
  ASSERT_TRUE(server->Account());
  EXPECT_NE(*server->Account(), *first);
}

TEST_F(DeletionTest, AnExpiredSessionLogsInAgainAndDeletesTheSameAccount) {
  ASSERT_TRUE(Login());
  service->WaitIdle();
  {
    std::lock_guard<std::mutex> lock(server->m);
    server->sessions.clear();  // the session ran out; the account is still there
  }
  Delete();
  PumpUntil([&] { return Done(); });
  ASSERT_TRUE(Done());
  EXPECT_EQ(server->Count("DELETE /v1/account"), 2) << "refused once, then sent again";
  EXPECT_EQ(server->Count("POST /v1/login"), 3) << "the first, the one after the refusal, a fresh one";
  EXPECT_EQ(service->PendingWrites(), 0);
}

TEST_F(DeletionTest, ADeletionAskedForBeforeAnyLoginWaitsForOneAndSurvivesARestart) {
  {
    std::lock_guard<std::mutex> lock(server->m);
    server->accounts[kDevice] = "P0";  // made on an earlier day
  }
  server->up = false;
  Delete();
  EXPECT_EQ(heard, std::vector<AccountDeletion>{AccountDeletion::Waiting});
  // A kill: the next start finds the deletion kept and follows it.
  TearDown();
  SetUp();
  heard.clear();
  backend->DeleteAccount(
      {kDevice, true}, [this](AccountDeletion s) { heard.push_back(s); }, nullptr);
  service->WaitIdle();
  eng::MainThreadDispatcher::Get().Drain();
  EXPECT_EQ(heard, std::vector<AccountDeletion>{AccountDeletion::Waiting});
  server->up = true;
  ASSERT_TRUE(Login());
  PumpUntil([&] { return Done(); });
  ASSERT_TRUE(Done());
  EXPECT_EQ(server->Count("DELETE /v1/account"), 1);
  service->WaitIdle();
  // Following again finds nothing: the deletion is over.
  heard.clear();
  backend->DeleteAccount(
      {kDevice, true}, [this](AccountDeletion s) { heard.push_back(s); }, nullptr);
  service->WaitIdle();
  PumpUntil([&] { return !heard.empty(); });
  EXPECT_EQ(heard, std::vector<AccountDeletion>{AccountDeletion::None});
}

}  // namespace
