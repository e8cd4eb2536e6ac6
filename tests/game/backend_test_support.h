// Helpers of the online-services tests: a scripted backend client, scene counting, pumping.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/dispatcher.h"
#include "engine/core/world.h"
#include "platform/backend/backend_client.h"

namespace skybird_test {

/// A backend client whose answers the test decides: the first `failFirst` logins fail (all of
/// them while it is negative), the rest succeed. It answers through the main-thread dispatcher,
/// like a real client, and records what was asked and when (the world's real time).
class ScriptedBackend : public skybird::platform::BackendClient {
 public:
  struct Record {
    std::vector<double> loginTimes;    // real time of each login call
    std::vector<double> failureTimes;  // real time each failure answer was delivered
    std::vector<skybird::platform::DeviceLoginRequest> logins;
    std::vector<std::string> loginTitles;
    std::vector<skybird::platform::StatisticsRequest> statistics;
    std::vector<skybird::platform::AccountDeletionRequest> deletions;
    /// The progress handler of each deletion, for a test that answers them itself.
    std::vector<DeletionProgress> deletionAnswers;
  };

  explicit ScriptedBackend(eng::World& world) : world_(world) {}

  int failFirst = 0;
  /// True: a deletion answers Done (None when it only follows) in the next frame; false: the
  /// test answers through record->deletionAnswers.
  bool answersDeletions = true;
  /// Shared so an answer still queued after the client is gone writes into live memory.
  std::shared_ptr<Record> record = std::make_shared<Record>();

  const std::string& titleId() const override { return title_; }
  void SetTitleId(const std::string& titleId) override { title_ = titleId; }

  void LoginWithDeviceId(const skybird::platform::DeviceLoginRequest& request,
                         LoginSuccess onSuccess, Failure onFailure) override {
    const int n = static_cast<int>(record->logins.size());
    record->logins.push_back(request);
    record->loginTitles.push_back(title_);
    record->loginTimes.push_back(world_.time().realTime);
    const bool fail = failFirst < 0 || n < failFirst;
    // The answer may be delivered after the asking world is gone (the dispatcher outlives every
    // world), so it reads the clock of the world that runs it, never the one that asked.
    eng::MainThreadDispatcher::Get().Post(
        [fail, rec = record, onSuccess = std::move(onSuccess), onFailure = std::move(onFailure)] {
          if (fail) {
            const eng::World* world = eng::World::Current();
            rec->failureTimes.push_back(world ? world->time().realTime : -1.0);
            onFailure({skybird::platform::BackendErrorCode::ServiceUnavailable, "LoginWithDeviceId",
                       "scripted outage"});
          } else {
            onSuccess({"PLAYER1", false});
          }
        });
  }

  void DeleteAccount(const skybird::platform::AccountDeletionRequest& request,
                     DeletionProgress onProgress, Failure) override {
    record->deletions.push_back(request);
    record->deletionAnswers.push_back(onProgress);
    if (!answersDeletions) return;
    const auto state = request.followOnly ? skybird::platform::AccountDeletion::None
                                          : skybird::platform::AccountDeletion::Done;
    eng::MainThreadDispatcher::Get().Post([state, onProgress = std::move(onProgress)] {
      if (onProgress) onProgress(state);
    });
  }

  void UpdatePlayerStatistics(const skybird::platform::StatisticsRequest& request,
                              StatisticsSuccess onSuccess, Failure) override {
    record->statistics.push_back(request);
    eng::MainThreadDispatcher::Get().Post([onSuccess = std::move(onSuccess)] {
      if (onSuccess) onSuccess({});
    });
  }

 private:
  eng::World& world_;
  std::string title_;
};

/// A scene loader that knows the named scenes as empty scenes and counts how often each is built.
class CountingScenes {
 public:
  explicit CountingScenes(std::vector<std::string> names) : names_(std::move(names)) {}
  eng::SceneLoader Loader() {
    return {[this](const std::string& scene) { return Knows(scene); },
            [this](eng::World&, const std::string& scene) {
              if (!Knows(scene)) return false;
              ++builds_[scene];
              return true;
            }};
  }
  int builds(const std::string& scene) const {
    auto it = builds_.find(scene);
    return it == builds_.end() ? 0 : it->second;
  }

 private:
  bool Knows(const std::string& scene) const {
    for (const std::string& n : names_)
      if (n == scene) return true;
    return false;
  }
  std::vector<std::string> names_;
  std::map<std::string, int> builds_;
};

}  // namespace skybird_test
