// Hands work from other threads to the frame loop: services post, the world runs it in phase 1.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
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
  /// Runs everything queued so far (work posted meanwhile waits for the next drain), or the
  /// oldest items up to the cap. Frame-loop thread only. Returns how many items ran.
  std::size_t Drain();
  std::size_t pending() const;
  /// Drops the work queued and not run: a replay that is over leaves no answer to land in the
  /// next one run in the same process. Frame-loop thread only. Returns how many were dropped.
  std::size_t Discard();

  /// Caps how many items each drain runs, oldest first; nullopt lifts the cap. A replayed
  /// recording sets it each frame, so a service answer lands in the frame it landed in when
  /// the run was recorded. Frame-loop thread only.
  void SetDrainCap(std::optional<std::size_t> cap) { cap_ = cap; }
  /// Items run by all drains so far (a recording notes how many land in each frame).
  std::size_t drained() const { return drained_; }

  /// Marks a piece of background work (a service request) as under way until the returned
  /// token is dropped, which the worker does right after posting the answer.
  std::shared_ptr<void> BeginWork();
  /// Background work under way now.
  int workInFlight() const;
  /// Waits (real time) until no background work is under way, at most `timeoutSeconds`; true
  /// when idle. Headless runs call this before each frame, so a service answer lands in the
  /// frame after its request however fast the frames run, and runs stay repeatable.
  bool WaitIdle(double timeoutSeconds);

 private:
  mutable std::mutex mutex_;
  std::condition_variable idle_;
  std::vector<std::function<void()>> queue_;
  int inFlight_ = 0;
  // Frame-loop thread only.
  std::optional<std::size_t> cap_;
  std::size_t drained_ = 0;
};

}  // namespace eng
