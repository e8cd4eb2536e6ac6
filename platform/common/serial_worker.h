// One background thread that runs jobs one at a time, in the order they were posted.
#pragma once

#include <chrono>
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
/// goes on. Where threads cannot be started (eng::BetweenFrames::Active) the jobs run on the
/// frame-loop thread between frames, in the same order and never before they are due.
class SerialWorker {
 public:
  /// NAME appears in the log lines about failed jobs.
  explicit SerialWorker(std::string name);
  /// Stop().
  ~SerialWorker();
  SerialWorker(const SerialWorker&) = delete;
  SerialWorker& operator=(const SerialWorker&) = delete;

  using Clock = std::chrono::steady_clock;
  /// Queues JOB, to run once every job before it has run and not before NOT_BEFORE; false (the
  /// job dropped) after Stop. Stop cuts the wait for NOT_BEFORE short. Any thread.
  bool Post(std::function<void()> job, Clock::time_point notBefore = {});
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
  struct Job {
    std::function<void()> run;
    Clock::time_point notBefore;
  };
  void Run();
  /// Runs JOB, reporting what it throws.
  void RunJob(std::function<void()>& job);
  /// Between frames: runs the first job when it is due; false when there is none.
  bool RunOneDue();
  /// Between frames: runs every queued job, waiting for each to be due unless stopping.
  void RunAllQueued();

  std::string name_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Job> queue_;
  bool running_ = false;  // a job is being run
  bool stopping_ = false;
  std::thread thread_;
  int pump_ = 0;  // the between-frames pump, when there is no thread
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
  if (pump_) RunAllQueued();
  std::unique_lock<std::mutex> lock(m);
  cv.wait(lock, [&] { return done; });
  return out;
}

}  // namespace skybird::platform
