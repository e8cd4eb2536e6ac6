// Work that runs on threads of its own where there are threads, and on the frame-loop thread
// between frames where there are none (the browser build without thread support).
#pragma once

#include <cstddef>
#include <functional>

namespace eng {

/// The workers (a service's serial worker, the raster queue) ask Active() when they are made:
/// when it is true they start no thread and add a pump here instead, and the frame loop calls
/// RunDue after each frame. Work still reaches game code only through MainThreadDispatcher, so
/// an answer lands at the start of a later frame either way.
class BetweenFrames {
 public:
  /// One piece of due work from one worker; false when that worker has nothing due now.
  using Pump = std::function<bool()>;

  /// True where threads cannot be started (the browser); tests may switch it on to run the
  /// browser's way. Workers made before a switch keep the way they were made with.
  static bool Active();
  static void SetActive(bool active);

  /// Adds a pump; the id removes it. Frame-loop thread.
  static int Add(Pump pump);
  static void Remove(int id);
  /// Runs due pieces of work, one per pump in turn, until none has any or `budgetSeconds` of
  /// real time have passed; at least one piece runs when any is due. Returns how many ran.
  static std::size_t RunDue(double budgetSeconds);
  /// A headless frame's wait for the work in flight (MainThreadDispatcher::workInFlight): with
  /// threads, the dispatcher's own wait; without, the due work is run here until none is left
  /// in flight. False when some is still in flight after `timeoutSeconds` of real time.
  static bool WaitIdle(double timeoutSeconds);
};

}  // namespace eng
