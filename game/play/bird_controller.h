// Flight control: presses on the main press area turn into shots that kick the bird up.
#pragma once

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/core/singleton.h"
#include "engine/core/template.h"
#include "engine/core/type_registry.h"

namespace skybird {

/// On the main press area (its object's name contains "BirdController"). One per level.
/// Each shot stops the bird, kicks it straight up with `force` and drops one dropping at the
/// cost of one unit of ammunition; holding the press fires again at a rate that grows with
/// power; gravity on the bird grows with height.
class BirdController : public eng::Component, public eng::Singleton<BirdController> {
 public:
  /// The dropping made by each shot.
  eng::TemplateRef bullet;
  /// Seconds since the last shot or press, for auto-fire.
  float timer = 0;
  /// Kick multiplier (sunglasses x1.5).
  float forceFactor = 1;
  /// Gravity multiplier (bubble /1.3).
  float gravityFactor = 1;
  /// Current kick force in newtons; also read by the dropping.
  float force = 1;
  /// Degrees the bird tips per physics step while flying.
  float rotationSpeed = 0.2f;
  /// Shots are allowed: false through the count-down and while the ammunition is 0.
  bool isCanOpenFire = false;
  eng::Handle<eng::AudioSource> shotAudio;
  /// Active cap bonuses; above 0 is fire mode.
  int inCap = 0;
  /// Base gravity scale (equal to gravityFactor after every recomputation); read by droppings.
  float gravityScale = 1;
  /// Bird index x 7 + 4, set when the level starts.
  int birdCustomIndex = 4;
  /// The main press area is held.
  bool isPressed = false;
  /// Presses are ignored while the bird is above height 10.
  bool isLimitedHeight = false;
  /// Active bubble shields; above 0 the bird is immune to hazards.
  int isBubbled = 0;

  void CalculateForceAndGravity();
  void Shot();
  /// Plays the shot sound and drops a dropping 0.83 left of and 1.35 below the bird.
  void MakeShot();
  /// A free, weaker climb boost (the second press area).
  void Hedgehop();
  /// Switches the main press area's box collider on or off.
  void SetActiveCollider(bool isActive);

  /// --check-content: what this component's rules need of the content.
  void CheckContent(std::vector<std::string>& problems) const override;
  void Start() override;
  void FixedUpdate() override;
  void OnPress() override;
  void OnRelease() override;

  static void Describe(eng::TypeBuilder<BirdController>& t);

 private:
  /// "3", "2", "1", "GO!" at 0.8 s steps of game time, then shots are allowed.
  eng::Routine CountDown();
  /// The count-down is still running (presses wait for "GO!").
  bool isCountingDown_ = false;
};

}  // namespace skybird
