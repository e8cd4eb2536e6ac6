// The pick-up of a bonus, its glide onto the bird, the hold of its effect and the blink.
#include "game/world/bonus.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/play/bird.h"
#include "game/play/bird_controller.h"
#include "game/play/game_controller.h"

namespace skybird {

// Carries a bonus from pick-up to removal. The first touch by the player stops the flight,
// attaches the bonus to the bird, runs the effect hook OnCollision and starts Glide. Glide moves
// by positionStep and scaleStap, which the pick-up must have set beforehand, and then starts
// DestroyEffect, which holds, blinks and finally calls Destroy.
void Bonus::Start() {
  Flying::Start();
  collider = object().GetComponent<eng::Collider>();
}

void Bonus::OnTriggerEnter(eng::Collider& other) {
  // The empty list has to stop here: TargetForSelectedBird clamps to count - 1 and so needs at
  // least one entry.
  if (other.object().tag() != "Player" || isColised || targetPosition.empty()) return;
  isColised = true;
  if (collider) collider->SetEnabled(false);
  // At speed 0 Flying::Update returns before it writes a world position, which would otherwise
  // overwrite the glide every frame.
  speed = 0;

  GameController* gc = GameController::Instance();
  Bird* bird = gc ? gc->bird.get() : nullptr;
  eng::Object* body = bird ? bird->Body() : nullptr;
  if (!body) {
    // Content without a body anchor: the bonus rides on whatever picked it up.
    eng::Log::Warning("Bonus '" + object().path() + "': the bird has no body anchor; using '" +
                      other.object().path() + "'");
    body = &other.object();
  }
  // Parenting comes before the steps are worked out, because the targets are local to the body.
  // From local x 9 to a target of 0, each of the 30 steps moves x by -0.3.
  object().SetParent(body, /*keepWorld=*/true);

  eng::Transform& t = transform();
  positionStep = (TargetForSelectedBird() - t.localPosition()) / static_cast<float>(kGlideSteps);
  scaleStap = (targetScale - t.localScale()) / static_cast<float>(kGlideSteps);
  OnCollision();
  StartRoutine(Glide());
}

eng::Vec3 Bonus::TargetForSelectedBird() const {
  const int count = static_cast<int>(targetPosition.size());
  const int index = GameController::SelectedBirdIndex();
  if (index >= 0 && index < count) return targetPosition[static_cast<std::size_t>(index)];
  eng::Log::Warning("Bonus '" + object().path() + "': no targetPosition for bird " +
                    std::to_string(index) + "; using the nearest entry");
  // With three entries, index 5 gives entry 2 and index -1 gives entry 0.
  return targetPosition[static_cast<std::size_t>(std::clamp(index, 0, count - 1))];
}

eng::Routine Bonus::Glide() {
  // Written as a negation so that NaN is caught as well as 0 and negative values.
  if (!(animationSpeed > 0)) {
    // The wait divides by it: 0 would hold the bonus half-way for ever.
    eng::Log::Warning("Bonus '" + object().path() + "': animationSpeed " +
                      std::to_string(animationSpeed) + " is not above 0; using 1");
    animationSpeed = 1;
  }
  for (int i = 0; i < kGlideSteps; ++i) {
    eng::Transform& t = transform();
    t.setLocalScale(t.localScale() + scaleStap);
    t.setLocalPosition(t.localPosition() + positionStep);
    co_await eng::WaitRealSeconds(0.1 / animationSpeed);
  }
  StartRoutine(DestroyEffect());
}

eng::Routine Bonus::DestroyEffect() {
  // Step i ends (i + 1) x 0.2 s into the hold, so the parts hide at about 9.0, 9.4 and 9.8 s and
  // show again at 9.2, 9.6 and 10.0 s.
  for (int i = 0; i < kHoldSteps; ++i) {
    co_await eng::WaitSeconds(kHoldStepSeconds);
    if (HiddenAfterHoldStep(i)) SetRenderersAlpha(0);
    if (ShownAfterHoldStep(i)) SetRenderersAlpha(1);
  }
  if (BirdController* bc = BirdController::Instance()) bc->forceFactor = 1;
  Destroy();
}

void Bonus::SetRenderersAlpha(float alpha) {
  for (const auto& r : objectsRenderers)
    if (eng::SpriteRenderer* renderer = r.get()) renderer->color = {1, 1, 1, alpha};
}

void Bonus::OnCollision() {}

void Bonus::Destroy() {
  world().Destroy(&object());
}

void Bonus::CheckContent(std::vector<std::string>& problems) const {
  // Calls the Barrier check and not Flying's, which would demand a "Fly" or "Heavy" tag that a
  // bonus must not have if droppings are to pass it by.
  Barrier::CheckContent(problems);
  // Empty is allowed (a bonus that cannot be picked up); otherwise every bird needs its place.
  if (!targetPosition.empty() && targetPosition.size() < 3)
    problems.push_back("field 'targetPosition': needs one entry for each of the 3 birds, has " +
                       std::to_string(targetPosition.size()));
}

namespace {
const eng::TypeRegistration<Bonus> kReg("Bonus", [](auto& t) { Bonus::DescribeBonus(t); });
}  // namespace

}  // namespace skybird
