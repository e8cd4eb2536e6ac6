// Serial worker: a queue of jobs and the thread that empties it.
#include "platform/common/serial_worker.h"

#include <exception>
#include <utility>

#include "engine/core/dispatcher.h"
#include "engine/core/log.h"

namespace skybird::platform {

SerialWorker::SerialWorker(std::string name) : name_(std::move(name)) {
  // The dispatcher must outlive every worker: jobs finishing at shutdown still post to it.
  eng::MainThreadDispatcher::Get();
  thread_ = std::thread([this] { Run(); });
}

SerialWorker::~SerialWorker() {
  Stop();
}

bool SerialWorker::Post(std::function<void()> job) {
  if (!job) return false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return false;
    // The job counts as work under way until it has run (and posted its answer), so a headless
    // run can wait for it before its next frame.
    queue_.push_back(
        [job = std::move(job), token = eng::MainThreadDispatcher::Get().BeginWork()] { job(); });
  }
  wake_.notify_one();
  return true;
}

void SerialWorker::WaitIdle() {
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
}

std::size_t SerialWorker::pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.size() + (running_ ? 1 : 0);
}

void SerialWorker::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) break;  // stopping, and nothing left to finish
    std::function<void()> job = std::move(queue_.front());
    queue_.pop_front();
    running_ = true;
    lock.unlock();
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
    lock.lock();
    running_ = false;
    if (queue_.empty()) idle_.notify_all();
  }
  running_ = false;
  idle_.notify_all();
}

}  // namespace skybird::platform
