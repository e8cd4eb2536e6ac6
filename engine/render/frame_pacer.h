// Holds a window's frame rate to the display's refresh when presenting does not wait for it.
#pragma once

#include <functional>

namespace eng {

/// Wraps each present. A present that waits for the display (vsync honoured) paces the frames
/// by itself, and the pacer only sets its next deadline from it. A present that returns at
/// once would let the loop run at hundreds of frames a second, burning a core and feeding the
/// driver pictures nobody sees; then the pacer sleeps out the rest of each refresh period.
/// Deadlines follow one another a period apart, so a sleep that overshoots is made up in the
/// next frame; a frame that runs late starts a fresh deadline instead of rushing to catch up.
class FramePacer {
 public:
  /// Seconds of real time, from any fixed start.
  using Clock = std::function<double()>;
  using Sleep = std::function<void(double seconds)>;

  /// `refreshHz` <= 0 (the display does not say) paces at 60.
  FramePacer(double refreshHz, Clock clock, Sleep sleep);
  /// A pacer on the steady clock that sleeps the thread.
  explicit FramePacer(double refreshHz);

  void BeforePresent();
  /// Sleeps, when the present returned early, until the frame has lasted one period.
  void AfterPresent();

  double period() const { return period_; }
  /// Seconds slept after the last present.
  double lastSleep() const { return lastSleep_; }

 private:
  double period_;
  Clock clock_;
  Sleep sleep_;
  double presentStart_ = 0;
  double deadline_ = 0;
  bool started_ = false;
  double lastSleep_ = 0;
};

}  // namespace eng
