// A bonus: flies like an obstacle, and when the bird flies into it, settles onto the bird and
// grants its effect for ten seconds of game time.
#pragma once

#include <vector>

#include "engine/core/routine.h"
#include "engine/render/sprite_renderer.h"
#include "game/world/flying.h"

namespace skybird {

/// On a bonus template (tagged so the bird's own contact rules and droppings pass it by). The
/// player bird touching it makes it a child of the bird's body anchor; it glides and grows into
/// place in 30 steps of real time, holds its effect for 50 x 0.2 s of game time, blinks three
/// times in the last second and goes, taking its effect back. Touching it never costs
/// ammunition: its contact handler replaces the obstacle's.
class Bonus : public Flying {
 public:
  /// Final local position on the bird's body, one per bird index; empty: it cannot be picked up.
  std::vector<eng::Vec3> targetPosition;
  /// Final local scale on the bird's body.
  eng::Vec3 targetScale{1, 1, 1};
  /// One thirtieth of the way to the target, set at pick-up.
  eng::Vec3 positionStep{0, 0, 0};
  eng::Vec3 scaleStap{0, 0, 0};
  /// The collider on the bonus's own object, taken at start.
  eng::Handle<eng::Collider> collider;
  /// Speed of the glide into place: each of its 30 steps waits 0.1 / animationSpeed real s.
  float animationSpeed = 1;
  /// The parts that blink at the end.
  std::vector<eng::Handle<eng::SpriteRenderer>> objectsRenderers;
  /// Set at pick-up.
  bool isColised = false;

  /// Steps of the glide and of the hold, and the hold steps at which the parts hide and show.
  static constexpr int kGlideSteps = 30;
  static constexpr int kHoldSteps = 50;
  static constexpr double kHoldStepSeconds = 0.2;
  /// animationSpeed of the bonuses that settle quickly (the bubble and the cap): 0.6 s.
  static constexpr float kQuickGlide = 5;
  static bool HiddenAfterHoldStep(int i) { return i == 44 || i == 46 || i == 48; }
  static bool ShownAfterHoldStep(int i) { return i == 45 || i == 47 || i == 49; }

  /// The flight set-up, then the own collider.
  void Start() override;
  /// The pick-up by the bird (tag exactly "Player"), once.
  void OnTriggerEnter(eng::Collider& other) override;
  void CheckContent(std::vector<std::string>& problems) const override;

  template <class Builder>
  static void DescribeBonus(Builder& t) {
    Flying::DescribeFlying(t);
    t.field("targetPosition", &Bonus::targetPosition);
    t.field("targetScale", &Bonus::targetScale);
    t.field("positionStep", &Bonus::positionStep);
    t.field("scaleStap", &Bonus::scaleStap);
    t.field("collider", &Bonus::collider);
    t.field("animationSpeed", &Bonus::animationSpeed);
    t.field("objectsRenderers", &Bonus::objectsRenderers);
    t.field("isColised", &Bonus::isColised);
  }

 protected:
  /// The effect, once at pick-up; nothing in the base.
  virtual void OnCollision();
  /// The end of the effect, once after the blink; the base removes the object.
  virtual void Destroy();

 private:
  /// 30 steps of scale and position towards the target, in real time; then the hold.
  eng::Routine Glide();
  /// The hold in game time with the blink at its end; then the force factor goes back to 1 and
  /// the effect ends.
  eng::Routine DestroyEffect();
  void SetRenderersAlpha(float alpha);
  /// The entry of targetPosition for the selected bird (the last one when the list is short).
  eng::Vec3 TargetForSelectedBird() const;
};

}  // namespace skybird
