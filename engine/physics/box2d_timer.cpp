// Box2D's profiling clock, stopped.
//
// Box2D times every part of every step, and every island of it, for the figures of
// b2World::GetProfile, reading the system clock each time. The engine never reads those figures,
// and on a busy level (every falling dropping is an island of its own) the clock reads were a
// tenth of a headless frame. These definitions take the place of the library's own: the
// executable's symbols come before a shared library's when the library's calls are bound (and
// an archive's timer is then never pulled in), so Box2D's steps run as before and its profile
// reads zero.
#include <box2d/b2_timer.h>

b2Timer::b2Timer() = default;

void b2Timer::Reset() {}

float b2Timer::GetMilliseconds() const {
  return 0.0f;
}
