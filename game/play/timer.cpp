// The run's play clocks, counted every frame across scene loads.
#include "game/play/timer.h"

#include "engine/core/object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace skybird {

float Timer::UnscaledNow() {
  Timer* t = Instance();
  return t ? t->UnscaledGameTime : 0.0f;
}

float Timer::GameNow() {
  Timer* t = Instance();
  return t ? t->GameTime : 0.0f;
}

void Timer::Awake() {
  world().DontDestroyOnLoad(&object());
}

void Timer::Start() {
  // Fields and clocks are zeroed together; a field left different from its clock would be taken
  // over by the next Update().
  GameTime = 0;
  UnscaledGameTime = 0;
  game_ = 0;
  unscaled_ = 0;
}

void Timer::Update() {
  // The clock is rounded to float just as the last frame's store did, so an untouched field
  // matches and the double keeps its finer digits. This must run before the deltas are added.
  if (GameTime != static_cast<float>(game_)) game_ = GameTime;
  if (UnscaledGameTime != static_cast<float>(unscaled_)) unscaled_ = UnscaledGameTime;
  game_ += world().time().deltaTime;
  unscaled_ += world().time().unscaledDeltaTime;
  GameTime = static_cast<float>(game_);
  UnscaledGameTime = static_cast<float>(unscaled_);
}

namespace {
const eng::TypeRegistration<Timer> kReg("Timer", [](auto& t) {
  t.field("GameTime", &Timer::GameTime);
  t.field("UnscaledGameTime", &Timer::UnscaledGameTime);
});
}  // namespace

}  // namespace skybird
