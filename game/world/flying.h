// An obstacle that flies in from the right along a height curve and leaves on the left.
#pragma once

#include <vector>

#include "engine/core/curve.h"
#include "game/world/barrier.h"

namespace skybird {

/// What the spawners make (plain flying things, planes, and the bonuses built on it). It moves
/// left at 50 x game speed x `speed` units per second of game time, so it stands still while
/// the game is stopped; its height follows one of its curves, drawn at start. Subclasses
/// replace Start and Update and call these at the point their own rules give.
class Flying : public Barrier {
 public:
  /// Removed once its x is below this.
  int destroyAtX = -57;
  /// Travel factor; 0: it neither travels nor follows a curve.
  float speed = 0;
  /// Bound of the height amplitude draw, [-maxHeightDelta, maxHeightDelta).
  int maxHeightDelta = 5;
  /// Height profiles over 0..1: 1 at x 50, 0 at x -50. A curve value of 1 is the start height,
  /// 0 is heightDelta above it.
  std::vector<eng::AnimationCurve> traectories;
  int selectedCurveIndex = 0;
  float startYposition = 0;
  int heightDelta = 0;

  /// Draws the curve and the amplitude, then the base start step.
  /// --check-content: what this component's rules need of the content.
  void CheckContent(std::vector<std::string>& problems) const override;
  void Start() override;
  /// The base spin, removal past destroyAtX, then the travel.
  void Update() override;

  template <class Builder>
  static void DescribeFlying(Builder& t) {
    Barrier::DescribeBase(t);
    t.field("destroyAtX", &Flying::destroyAtX);
    t.field("speed", &Flying::speed);
    t.field("maxHeightDelta", &Flying::maxHeightDelta);
    t.field("traectories", &Flying::traectories);
    t.field("selectedCurveIndex", &Flying::selectedCurveIndex);
    t.field("startYposition", &Flying::startYposition);
    t.field("heightDelta", &Flying::heightDelta);
  }
};

}  // namespace skybird
