// Hands work from other threads to the frame loop: services post, the world runs it in phase 1.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace eng {

/// The one way background threads reach game code: Post from any thread; the World drains the
/// queue on the frame-loop thread at the start of every frame, in posting order.
class MainThreadDispatcher {
 public:
  /// The process-wide dispatcher.
  static MainThreadDispatcher& Get();
  /// Queues `work` to run on the frame-loop thread. Safe from any thread.
  void Post(std::function<void()> work);
  /// Runs everything queued so far (work posted meanwhile waits for the next drain).
  /// Frame-loop thread only. Returns how many items ran.
  std::size_t Drain();
  std::size_t pending() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> queue_;
};

}  // namespace eng
