// Statistics updates committed in groups: the updates that arrive while a commit is under way
// go into the next transaction together, so many players' updates share one statement and one
// commit (and one wait for a synchronous standby). Each update is answered only once the
// transaction holding it has committed; its idempotency key still makes a repeat count once.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/api.h"

namespace skybird::server {

class PgConnection;

struct StatUpdate {
  long long player = 0;
  std::string key;  ///< the idempotency key
  std::vector<std::string> names;
  std::vector<std::int32_t> values;
  std::string gameVersion;
};

class StatBatcher {
 public:
  /// COMMITTERS transactions at once, each of at most MAX_BATCH updates.
  StatBatcher(std::string databaseUrl, int committers, int maxBatch);
  ~StatBatcher();
  StatBatcher(const StatBatcher&) = delete;
  StatBatcher& operator=(const StatBatcher&) = delete;

  /// Queues U; DONE is called once with its answer, on one of the committers' threads (or on
  /// the caller's, once the batcher has stopped).
  void Submit(StatUpdate u, std::function<void(Response)> done);
  /// Commits what is queued, then stops the committers; later updates answer 503.
  void Stop();

 private:
  struct Item {
    StatUpdate update;
    std::function<void(Response)> done;
  };
  void Run();
  /// Up to the batch limit from the queue's front; an update whose player and key another in
  /// the batch has waits for the next one, so a batch never holds one key twice.
  std::vector<Item> Take();
  void Commit(PgConnection& db, std::vector<Item>& batch);
  /// The update on its own, as one statement (a batch the database refused is sent again so).
  static Response CommitOne(PgConnection& db, const StatUpdate& u);

  std::string url_;
  int maxBatch_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Item> queue_;
  bool stopping_ = false;
  int inFlight_ = 0;  ///< transactions under way
  std::vector<std::thread> threads_;
};

}  // namespace skybird::server
