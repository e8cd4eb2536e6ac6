// The default backend: accounts and statistics kept in a SQLite file of the data directory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/backend/backend_client.h"

namespace skybird::platform {

/// How a LocalBackend behaves beyond keeping its file.
struct LocalBackendOptions {
  /// The first this many logins answer ServiceUnavailable, as if the service were down
  /// (tests, and checking that the game plays offline). Negative: every login fails.
  int failFirstLogins = 0;

  /// Options from the environment: SKYBIRD_BACKEND_FAIL_LOGINS = a count, or "all" for
  /// every login. A value that is neither is logged and ignored.
  static LocalBackendOptions FromEnvironment();
};

/// A backend that lives on the device: accounts (one per title and device identifier) and their
/// statistics (both gone when the player deletes the account) are kept in "backend.sqlite" in the data directory. Its file work runs on one
/// worker thread, in request order; answers reach the handlers through
/// eng::MainThreadDispatcher, so they run on the frame-loop thread at the start of a frame. Each
/// request counts as background work of the dispatcher until its answer is posted (see
/// SerialWorker), so headless runs, which wait for that before each frame, get it in the next
/// frame.
/// A file that is not a store of ours is moved aside ("<file>.corrupt-<stamp>") and a fresh one
/// started. Main thread only (the worker is internal).
class LocalBackend : public BackendClient {
 public:
  using Options = LocalBackendOptions;

  explicit LocalBackend(std::filesystem::path dataDir, Options options = {});
  /// Finishes the requests already queued (their answers are posted, and dropped unless a frame
  /// runs them), then joins the worker.
  ~LocalBackend() override;
  LocalBackend(const LocalBackend&) = delete;
  LocalBackend& operator=(const LocalBackend&) = delete;

  /// "backend.sqlite" inside DATA_DIR.
  static std::filesystem::path FilePath(const std::filesystem::path& dataDir);
  const std::filesystem::path& dataDir() const { return dataDir_; }

  const std::string& titleId() const override { return titleId_; }
  void SetTitleId(const std::string& titleId) override { titleId_ = titleId; }
  void LoginWithDeviceId(const DeviceLoginRequest& request, LoginSuccess onSuccess,
                         Failure onFailure) override;
  void UpdatePlayerStatistics(const StatisticsRequest& request, StatisticsSuccess onSuccess,
                              Failure onFailure) override;

  /// Removes the account of the request's device under the current title with its statistics,
  /// at once: it answers Done, or a failure when the file cannot be written.
  void DeleteAccount(const AccountDeletionRequest& request, DeletionProgress onProgress,
                     Failure onFailure) override;

  /// Logins answered or queued so far (failed ones included).
  int loginsSent() const { return loginsSent_; }

  // --- For tests and tools: these wait for the worker. ---------------------------------------
  /// Returns once every request made so far has been handled and its answer posted.
  void WaitIdle();
  /// The player id of DEVICE's account under the current title, if it has one.
  std::optional<std::string> StoredPlayerId(const std::string& deviceId);
  /// The value of statistic NAME of DEVICE's account under the current title, if set.
  std::optional<std::int32_t> StoredStatistic(const std::string& deviceId, const std::string& name);

 private:
  class Store;
  struct Shared;

  std::filesystem::path dataDir_;
  Options options_;
  std::string titleId_;
  int loginsSent_ = 0;
  std::unique_ptr<Shared> shared_;
};

}  // namespace skybird::platform
