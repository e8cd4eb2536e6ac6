// One background thread that runs jobs one at a time, in the order they were posted.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace skybird::platform {

/// Keeps slow work (files, a service's storage) off the frame-loop thread. Jobs never touch game
/// objects; they hand results back through eng::MainThreadDispatcher. Each job counts as the
/// dispatcher's background work from Post until it has run, so headless runs can wait for it. A job
/// that throws is reported as an error line of the log (posted to the frame loop) and the worker
/// goes on.
class SerialWorker {
 public:
  /// NAME appears in the log lines about failed jobs.
  explicit SerialWorker(std::string name);
  /// Stop().
  ~SerialWorker();
  SerialWorker(const SerialWorker&) = delete;
  SerialWorker& operator=(const SerialWorker&) = delete;

  /// Queues JOB; false (the job dropped) after Stop. Any thread.
  bool Post(std::function<void()> job);
  /// Runs QUERY on the worker and waits for its value; a default value after Stop. For tests
  /// and tools: the caller blocks. Not from a job.
  template <class Query>
  auto Ask(Query query) -> decltype(query());
  /// Blocks until every job posted before the call has run. Not from a job.
  void WaitIdle();
  /// Runs the jobs already queued, then ends the thread and joins it. Idempotent; not from a job.
  void Stop();
  /// Jobs queued or running.
  std::size_t pending() const;

 private:
  void Run();

  std::string name_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> queue_;
  bool running_ = false;  // a job is being run
  bool stopping_ = false;
  std::thread thread_;
};

template <class Query>
auto SerialWorker::Ask(Query query) -> decltype(query()) {
  using T = decltype(query());
  T out{};
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  const bool queued = Post([&] {
    T value = query();
    std::lock_guard<std::mutex> lock(m);
    out = std::move(value);
    done = true;
    cv.notify_one();
  });
  if (!queued) return out;
  std::unique_lock<std::mutex> lock(m);
  cv.wait(lock, [&] { return done; });
  return out;
}

}  // namespace skybird::platform
