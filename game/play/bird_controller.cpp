// Shots, auto-fire, the climb boost and gravity that grows with height.
#include "game/play/bird_controller.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/tween/tweens.h"
#include "game/content_checks.h"
#include "game/play/bird.h"
#include "game/play/game_controller.h"
#include "game/play/gameplay_ui.h"
#include "game/services/audio_manager.h"

namespace skybird {
namespace {

// Turns presses into shots, and each physics step sets the bird's gravity, tips it and fires again
// while the press is held. Start launches CountDown, which at its end opens fire and has force and
// gravityScale computed. OnPress and FixedUpdate both fire through Shot, which pays for the shot,
// has MakeShot drop the dropping and kicks the body. Level state is looked up through
// GameController on each call, and the helpers here fall back to 0 or null without one.
int PowerNow() {
  GameController* gc = GameController::Instance();
  return gc ? gc->Power() : 0;
}

eng::Rigidbody2D* BirdBody() {
  GameController* gc = GameController::Instance();
  return gc ? gc->birdBody.get() : nullptr;
}

float BirdHeight() {
  GameController* gc = GameController::Instance();
  return gc ? gc->BirdHeight() : 0.0f;
}

// The count-down's step on screen, in the frame its line is logged.
void ShowStep(const char* line, int step) {
  eng::Log::Info(line);
  if (GameplayUI* ui = GameplayUI::Instance()) ui->ShowCountDown(step);
}

eng::Object* FireObject() {
  GameController* gc = GameController::Instance();
  return gc ? gc->Fire.get() : nullptr;
}

}  // namespace

void BirdController::Start() {
  isCanOpenFire = false;
  // Bird index 2 gives 18, which FixedUpdate turns into 18 * 50 = 900 added to the height.
  birdCustomIndex = GameController::SelectedBirdIndex() * 7 + 4;
  StartRoutine(CountDown());
}

// The steps take 2.4 s in all. Nothing waits between opening fire and the recomputation, so no
// physics step sees one without the other.
eng::Routine BirdController::CountDown() {
  isCountingDown_ = true;
  ShowStep("3", 3);
  co_await eng::WaitSeconds(0.8);
  ShowStep("2", 2);
  co_await eng::WaitSeconds(0.8);
  ShowStep("1", 1);
  co_await eng::WaitSeconds(0.8);
  ShowStep("GO!", 0);
  isCountingDown_ = false;
  isCanOpenFire = true;
  CalculateForceAndGravity();
}

void BirdController::CalculateForceAndGravity() {
  // Negated so that NaN, which fails every comparison, also falls back to 1.
  if (!(gravityFactor > 0)) {
    // The force divides by it: a zero or negative factor would make the kick infinite or
    // point it down.
    eng::Log::Warning("BirdController: gravityFactor " + std::to_string(gravityFactor) +
                      " is not above 0; using 1");
    gravityFactor = 1;
  }
  gravityScale = gravityFactor;
  const float index = static_cast<float>(GameController::SelectedBirdIndex());
  // Power 150, bird index 1 and both factors 1 give 2 * 9500 = 19000. The gravity part cancels
  // against the division, so a larger gravityFactor shrinks only the index part.
  force = forceFactor * (static_cast<float>(PowerNow()) / 150.0f + 1.0f) *
          (index * 4000.0f + gravityScale * 5500.0f) / gravityFactor;
}

void BirdController::FixedUpdate() {
  eng::Rigidbody2D* body = BirdBody();
  const int index = GameController::SelectedBirdIndex();
  if (body) {
    // While fire is closed the body keeps its last gravity scale. With gravityScale 1 and
    // birdCustomIndex 4 the result is 1 at height 0 and 2 at height 200.
    if (isCanOpenFire)
      body->setGravityScale(gravityScale *
                            (BirdHeight() + static_cast<float>(birdCustomIndex) * 50) / 200);
    body->SetRotation(body->rotation() - rotationSpeed);
  }
  timer += world().time().deltaTime;
  // In floating point: a power near the largest int would overflow the sum.
  const float interval =
      30.0f / (static_cast<float>(PowerNow()) + static_cast<float>(index) * 10 + 100.0f);
  // Power 100 with bird index 0 gives 30 / 200 = 0.15 s between shots. Resetting the timer drops
  // any excess, so a step fires at most once.
  if (isPressed && timer > interval) {
    timer = 0;
    Shot();
  }
}

// A press refused for height never sets isPressed, so holding it does not auto-fire. A press held
// through the count-down does set it, so firing begins by itself after "GO!".
void BirdController::OnPress() {
  if (isLimitedHeight && BirdHeight() > 10) return;
  if (isCountingDown_)
    if (GameplayUI* ui = GameplayUI::Instance()) ui->OnEarlyPress();
  Shot();
  isPressed = true;
  timer = 0;
}

void BirdController::OnRelease() {
  isPressed = false;
  if (inCap > 0)
    if (eng::Object* fire = FireObject()) eng::Tweens::Scale(*fire, 0, 0.3f);
}

// Without a cap bonus a shot needs isCanOpenFire, costs ammunition and drops a dropping. In fire
// mode it skips all three and only kicks, even during the count-down.
void BirdController::Shot() {
  GameController* gc = GameController::Instance();
  if (!gc || gc->isGameOvered) return;
  eng::Object* fire = FireObject();
  if (inCap <= 0) {
    if (fire) fire->transform().setLocalScale({0, 0, 0});
    // Returns before the kick, so a refused shot leaves the bird's motion alone. The fire object
    // is already hidden by then.
    if (!isCanOpenFire) return;
    // Permission was checked above, so the shot paid for here still drops and kicks even if this
    // call closes fire.
    gc->AddBullets(-1, {}, false);
    MakeShot();
  } else {
    if (fire) eng::Tweens::Scale(*fire, 1.2f, 0.1f);
    if (AudioManager* audio = AudioManager::Instance()) audio->OnFirePlay();
  }
  if (eng::Rigidbody2D* body = gc->birdBody.get()) {
    // Clearing the velocity first makes the climb the same however fast the bird was falling.
    body->setVelocity({0, 0});
    body->SetRotation(0);
    body->AddForce({0, force});
  }
  if (gc->BirdHeight() < -10) gc->GameOver(false);
}

// Charges nothing itself, since Shot has already paid. The sound plays even when no dropping can
// be made.
void BirdController::MakeShot() {
  if (shotAudio) shotAudio->Play();
  GameController* gc = GameController::Instance();
  if (!bullet || !gc || !gc->bird) return;
  const eng::Vec3 at = gc->bird->transform().position();
  world().Instantiate(bullet, {at.x - 0.83f, at.y - 1.35f, 0}, eng::Quat(1, 0, 0, 0));
}

// Keeps the current velocity, unlike Shot, so the push adds to the bird's motion. With force 8000,
// bird index 1 gets 2 * 8000 / 8 = 2000.
void BirdController::Hedgehop() {
  if (transform().position().y > 100) return;
  eng::Rigidbody2D* body = BirdBody();
  if (!body) return;
  const float index = static_cast<float>(GameController::SelectedBirdIndex());
  body->AddForce({0, (index + 1) * force / 8});
  body->SetRotation(0);
}

void BirdController::SetActiveCollider(bool isActive) {
  if (auto* box = object().GetComponent<eng::BoxCollider2D>())
    box->SetEnabled(isActive);
  else
    eng::Log::Warning("BirdController: '" + object().path() + "' has no box collider to switch");
}

void BirdController::Describe(eng::TypeBuilder<BirdController>& t) {
  t.field("bullet", &BirdController::bullet);
  t.field("timer", &BirdController::timer);
  t.field("forceFactor", &BirdController::forceFactor);
  t.field("gravityFactor", &BirdController::gravityFactor);
  t.field("force", &BirdController::force);
  t.field("rotationSpeed", &BirdController::rotationSpeed);
  t.field("isCanOpenFire", &BirdController::isCanOpenFire);
  t.field("shotAudio", &BirdController::shotAudio);
  t.field("inCap", &BirdController::inCap);
  t.field("gravityScale", &BirdController::gravityScale);
  t.field("birdCustomIndex", &BirdController::birdCustomIndex);
  t.field("isPressed", &BirdController::isPressed);
  t.field("isLimitedHeight", &BirdController::isLimitedHeight);
  t.field("isBubbled", &BirdController::isBubbled);
  t.op("CalculateForceAndGravity", &BirdController::CalculateForceAndGravity);
  t.op("Shot", &BirdController::Shot);
  t.op("MakeShot", &BirdController::MakeShot);
  t.op("Hedgehop", &BirdController::Hedgehop);
  t.op("SetActiveCollider", &BirdController::SetActiveCollider);
}

void BirdController::CheckContent(std::vector<std::string>& problems) const {
  checks::RequireNameMarker(object(), "BirdController",
                            "the bird's contacts pass the press area by", problems);
  // Without a template MakeShot returns quietly after the sound, so shots would cost ammunition
  // and drop nothing.
  checks::RequireSet(bullet, "bullet", problems);
}

namespace {
const eng::TypeRegistration<BirdController> kReg("BirdController",
                                                 [](auto& t) { BirdController::Describe(t); });
}  // namespace

}  // namespace skybird
