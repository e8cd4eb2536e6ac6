// Serial worker: a queue of jobs and the thread (or the between-frames pump) that empties it.
#include "platform/common/serial_worker.h"

#include <exception>
#include <utility>

#include "engine/core/between_frames.h"
#include "engine/core/dispatcher.h"
#include "engine/core/log.h"

namespace skybird::platform {

SerialWorker::SerialWorker(std::string name) : name_(std::move(name)) {
  // The dispatcher must outlive every worker: jobs finishing at shutdown still post to it.
  eng::MainThreadDispatcher::Get();
  if (eng::BetweenFrames::Active())
    pump_ = eng::BetweenFrames::Add([this] { return RunOneDue(); });
  else
    thread_ = std::thread([this] { Run(); });
}

SerialWorker::~SerialWorker() {
  Stop();
}

bool SerialWorker::Post(std::function<void()> job, Clock::time_point notBefore) {
  if (!job) return false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return false;
    // The job counts as work under way until it has run (and posted its answer), so a headless
    // run can wait for it before its next frame.
    queue_.push_back(
        {[job = std::move(job), token = eng::MainThreadDispatcher::Get().BeginWork()] { job(); },
         notBefore});
  }
  wake_.notify_one();
  return true;
}

void SerialWorker::WaitIdle() {
  if (pump_) {
    RunAllQueued();
    return;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [this] { return queue_.empty() && !running_; });
}

void SerialWorker::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
  if (pump_) {
    RunAllQueued();
    eng::BetweenFrames::Remove(pump_);
    pump_ = 0;
  }
}

std::size_t SerialWorker::pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.size() + (running_ ? 1 : 0);
}

void SerialWorker::RunJob(std::function<void()>& job) {
  std::string failure;
  try {
    job();
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "unknown exception";
  }
  if (!failure.empty()) {
    // The log belongs to the frame-loop thread.
    eng::MainThreadDispatcher::Get().Post(
        [line = name_ + ": a background job failed: " + failure] { eng::Log::Error(line); });
  }
  job = nullptr;  // whatever the job held goes before the worker reads as idle
}

bool SerialWorker::RunOneDue() {
  std::function<void()> job;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (running_ || queue_.empty()) return false;
    if (!stopping_ && queue_.front().notBefore > Clock::now()) return false;
    job = std::move(queue_.front().run);
    queue_.pop_front();
    running_ = true;
  }
  RunJob(job);
  std::lock_guard<std::mutex> lock(mutex_);
  running_ = false;
  return true;
}

void SerialWorker::RunAllQueued() {
  while (true) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // A job that waits for this one (Ask from inside a job) cannot be helped here.
      if (queue_.empty() || running_) return;
    }
    if (!RunOneDue()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void SerialWorker::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) break;  // stopping, and nothing left to finish
    if (!stopping_ && queue_.front().notBefore > Clock::now()) {
      // Not due yet: a Stop ends the wait early (the job then runs at once).
      const Clock::time_point due = queue_.front().notBefore;
      wake_.wait_until(lock, due, [this] { return stopping_; });
      continue;
    }
    std::function<void()> job = std::move(queue_.front().run);
    queue_.pop_front();
    running_ = true;
    lock.unlock();
    RunJob(job);
    lock.lock();
    running_ = false;
    if (queue_.empty()) idle_.notify_all();
  }
  running_ = false;
  idle_.notify_all();
}

}  // namespace skybird::platform
