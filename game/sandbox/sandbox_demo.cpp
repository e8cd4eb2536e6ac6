// Demo behaviours for the Sandbox scene.
#include "game/sandbox/sandbox_demo.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/tween/tweens.h"

namespace skybird {

// Small independent components that each exercise one engine service: trigger callbacks, routines,
// delayed calls, tweens, per-frame updates or timed copies. Several start their work in Start and
// let the engine carry it on, while counters and flags record what has happened. The registrations
// at the end give their fields and operations names.
void SandboxTriggerLog::OnTriggerEnter(eng::Collider& other) {
  ++contacts;
  lastOther = other.object().name();
  eng::Log::Info("Sandbox: " + object().name() + " touched " + lastOther);
}

void SandboxTicker::Start() {
  StartRoutine(Tick());
  // Runs beside the Tick routine. The method is named by text, so renaming Ping means changing
  // this string as well.
  Invoke("Ping", pingDelay);
}

void SandboxTicker::Ping() {
  pinged = true;
  eng::Log::Info("Sandbox: delayed call after " + std::to_string(pingDelay) + " s");
}

eng::Routine SandboxTicker::Tick() {
  while (true) {
    // Waiting comes first, so ticks is still 0 during the first second.
    co_await eng::WaitSeconds(1.0);
    ++ticks;
    eng::Log::Info("Sandbox: tick " + std::to_string(ticks));
  }
}

void SandboxBobber::Start() {
  // The target is fixed once, relative to the starting height. With height 1 and period 1, an
  // object at y 2 heads for y 3 in 0.5 s.
  const float top = transform().localPosition().y + height;
  eng::Tweens::LocalMoveY(object(), top, period / 2).SetLoops(loops);
}

void SandboxSpinner::Update() {
  const float step = degreesPerSecond * world().time().deltaTime;
  // aboutY replaces the z turn with a y turn; the two are not combined. At 90 degrees per second,
  // a 0.02 s frame turns 1.8 degrees.
  transform().Rotate(aboutY ? eng::Vec3(0, step, 0) : eng::Vec3(0, 0, step));
}

void SandboxBeat::Beat() {
  ++beats;
  eng::Log::Info("Sandbox: animation event " + std::to_string(beats));
}

void SandboxDropper::Start() { StartRoutine(Drop()); }

// Drops the first copy at once and rereads the position on each pass, so a moving dropper is
// followed. With interval 2 and lifetime 3, about two copies exist at a time. An empty item ends
// the routine for good.
eng::Routine SandboxDropper::Drop() {
  while (item) {
    const eng::Vec3 at = transform().position();
    if (eng::Object* copy = world().Instantiate(item, at, eng::Quat(1, 0, 0, 0))) {
      ++dropped;
      world().Destroy(copy, lifetime);
    }
    // Outside the if, so a failed copy also waits; otherwise the loop would spin without yielding.
    co_await eng::WaitSeconds(interval);
  }
}

namespace {
const eng::TypeRegistration<SandboxBeat> kBeat("SandboxBeat", [](auto& t) {
  t.field("beats", &SandboxBeat::beats);
  t.op("Beat", &SandboxBeat::Beat);
});
const eng::TypeRegistration<SandboxDropper> kDropper("SandboxDropper", [](auto& t) {
  t.field("item", &SandboxDropper::item);
  t.field("interval", &SandboxDropper::interval);
  t.field("lifetime", &SandboxDropper::lifetime);
  t.field("dropped", &SandboxDropper::dropped);
});
const eng::TypeRegistration<SandboxTriggerLog> kTriggerLog("SandboxTriggerLog", [](auto& t) {
  t.field("contacts", &SandboxTriggerLog::contacts);
  t.field("lastOther", &SandboxTriggerLog::lastOther);
});
const eng::TypeRegistration<SandboxTicker> kTicker("SandboxTicker", [](auto& t) {
  t.field("pingDelay", &SandboxTicker::pingDelay);
  t.field("ticks", &SandboxTicker::ticks);
  t.field("pinged", &SandboxTicker::pinged);
  t.op("Ping", &SandboxTicker::Ping);
});
const eng::TypeRegistration<SandboxBobber> kBobber("SandboxBobber", [](auto& t) {
  t.field("height", &SandboxBobber::height);
  t.field("period", &SandboxBobber::period);
  t.field("loops", &SandboxBobber::loops);
});
const eng::TypeRegistration<SandboxSpinner> kSpinner("SandboxSpinner", [](auto& t) {
  t.field("degreesPerSecond", &SandboxSpinner::degreesPerSecond);
  t.field("aboutY", &SandboxSpinner::aboutY);
});
}  // namespace

}  // namespace skybird
