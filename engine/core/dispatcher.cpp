// Main-thread work queue.
#include "engine/core/dispatcher.h"

#include <chrono>
#include <exception>
#include <string>

#include "engine/core/log.h"

namespace eng {

// Work posted from other threads gathers in a queue under one mutex, and a drain moves a batch out
// under that lock, then runs it unlocked, so running work may itself post. A separate count of
// background work, raised and lowered by tokens, lets a caller sleep until it reaches zero.
MainThreadDispatcher& MainThreadDispatcher::Get() {
  static MainThreadDispatcher d;
  return d;
}

void MainThreadDispatcher::Post(std::function<void()> work) {
  if (!work) return;
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.push_back(std::move(work));
}

std::size_t MainThreadDispatcher::Drain() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // With a cap of 2 and five items queued, the two oldest run and three stay in order; a cap of
    // 0 runs none.
    if (cap_ && *cap_ < queue_.size()) {
      const auto split = queue_.begin() + static_cast<std::ptrdiff_t>(*cap_);
      batch.assign(std::make_move_iterator(queue_.begin()), std::make_move_iterator(split));
      queue_.erase(queue_.begin(), split);
    } else {
      batch.swap(queue_);
    }
  }
  drained_ += batch.size();
  for (auto& work : batch) {
    try {
      work();
    } catch (const std::exception& e) {
      Log::Error(std::string("posted work failed: ") + e.what());
    }
  }
  return batch.size();
}

std::size_t MainThreadDispatcher::Discard() {
  std::vector<std::function<void()>> dropped;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A dropped item may hold a token whose release locks this same mutex, so destroying it under
    // the lock would deadlock.
    dropped.swap(queue_);
  }
  return dropped.size();  // destroyed here, outside the lock
}

std::shared_ptr<void> MainThreadDispatcher::BeginWork() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++inFlight_;
  }
  // A shared_ptr runs its deleter even for a null pointer, once, when the last copy goes.
  return std::shared_ptr<void>(nullptr, [this](void*) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      --inFlight_;
    }
    idle_.notify_all();
  });
}

int MainThreadDispatcher::workInFlight() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return inFlight_;
}

bool MainThreadDispatcher::WaitIdle(double timeoutSeconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  return idle_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                        [this] { return inFlight_ == 0; });
}

std::size_t MainThreadDispatcher::pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.size();
}

}  // namespace eng
