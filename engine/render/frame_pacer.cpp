// Frame pacing after the present.
#include "engine/render/frame_pacer.h"

#include <chrono>
#include <thread>

namespace eng {
namespace {

constexpr double kDefaultHz = 60;
// A present that took at least this share of a period waited for the display.
constexpr double kBlockedShare = 0.5;

}  // namespace

FramePacer::FramePacer(double refreshHz, Clock clock, Sleep sleep)
    : period_(1.0 / (refreshHz > 0 ? refreshHz : kDefaultHz)),
      clock_(std::move(clock)),
      sleep_(std::move(sleep)) {}

FramePacer::FramePacer(double refreshHz)
    : FramePacer(
          refreshHz,
          [] {
            using namespace std::chrono;
            return duration<double>(steady_clock::now().time_since_epoch()).count();
          },
          [](double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }) {}

void FramePacer::BeforePresent() {
  presentStart_ = clock_();
}

void FramePacer::AfterPresent() {
  const double now = clock_();
  lastSleep_ = 0;
  const bool waitedForDisplay = now - presentStart_ >= kBlockedShare * period_;
  if (!started_ || waitedForDisplay || now >= deadline_) {
    started_ = true;
    deadline_ = now + period_;
    return;
  }
  lastSleep_ = deadline_ - now;
  sleep_(lastSleep_);
  deadline_ += period_;
}

}  // namespace eng
