// Frame pacing on a fake clock: presents that return at once are held to the refresh rate,
// presents that wait for the display are left alone, and sleeps that overshoot or frames that
// run late neither slow the average nor bring bursts.
#include <gtest/gtest.h>

#include "engine/render/frame_pacer.h"

using namespace eng;

namespace {

struct FakeTime {
  double now = 0;
  double overshoot = 0;  // added to every sleep, as a real sleep wakes late
  double slept = 0;
  FramePacer Pacer(double hz) {
    return FramePacer(
        hz, [this] { return now; },
        [this](double s) {
          slept += s;
          now += s + overshoot;
        });
  }
  // One frame: `work` seconds of game and drawing, then a present taking `present`.
  void Frame(FramePacer& p, double work, double present) {
    now += work;
    p.BeforePresent();
    now += present;
    p.AfterPresent();
  }
};

TEST(FramePacer, PresentsThatReturnAtOnceAreHeldToTheRefreshRate) {
  struct Case {
    double hz;
    double period;
  };
  for (const Case c : {Case{60, 1.0 / 60}, Case{144, 1.0 / 144}, Case{0, 1.0 / 60}}) {
    FakeTime t;
    FramePacer p = t.Pacer(c.hz);
    EXPECT_DOUBLE_EQ(p.period(), c.period) << c.hz;
    t.Frame(p, 0.002, 0.0001);
    const double start = t.now;
    for (int i = 0; i < 600; ++i) t.Frame(p, 0.002, 0.0001);
    EXPECT_NEAR(t.now - start, 600 * c.period, 1e-9) << c.hz << " Hz";
  }
}

TEST(FramePacer, PresentsThatWaitForTheDisplayAreNotPacedAgain) {
  FakeTime t;
  FramePacer p = t.Pacer(60);
  // Vsync honoured: the present blocks for most of the period.
  for (int i = 0; i < 120; ++i) t.Frame(p, 0.003, 1.0 / 60 - 0.003);
  EXPECT_EQ(t.slept, 0);
  // A display a little faster than it says (59.94 Hz reported as 59) is not slowed either.
  FakeTime u;
  FramePacer q = u.Pacer(59);
  for (int i = 0; i < 120; ++i) u.Frame(q, 0.004, 1.0 / 59.94 - 0.004);
  EXPECT_EQ(u.slept, 0);
}

TEST(FramePacer, OvershootingSleepsAreMadeUpAndLateFramesBringNoBurst) {
  FakeTime t;
  t.overshoot = 0.001;
  FramePacer p = t.Pacer(60);
  t.Frame(p, 0.002, 0);
  const double start = t.now;
  for (int i = 0; i < 600; ++i) t.Frame(p, 0.002, 0);
  // Ten seconds of pictures still take ten seconds, give or take one sleep's overshoot.
  EXPECT_NEAR(t.now - start, 10.0, 0.0011);

  // One frame runs 100 ms late; the next ones are again a period apart, not rushed.
  t.overshoot = 0;
  t.Frame(p, 0.1, 0);
  double last = t.now;
  for (int i = 0; i < 10; ++i) {
    t.Frame(p, 0.002, 0);
    EXPECT_NEAR(t.now - last, 1.0 / 60, 1e-9) << "frame " << i << " after the late one";
    last = t.now;
  }
}

}  // namespace
