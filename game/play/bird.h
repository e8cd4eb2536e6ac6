// The player bird: its model, the hold before the count-down ends, and what each contact means.
#pragma once

#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/physics/collider.h"

namespace eng {
class Object;
}

namespace skybird {

/// On the bird object (tag "Player"), with its dynamic body and trigger collider. Finish
/// line, stars, harmless objects, hazards (a hit point, red flash) and obstacles (ammunition,
/// shake) are told apart by tag and object name.
class Bird : public eng::Component {
 public:
  /// Animation controller of the visible model, found when the level starts.
  eng::Handle<eng::Animator> birdAnim;
  /// One model per bird index, children of the bird object.
  std::vector<eng::Handle<eng::Object>> birds;
  /// Per bird index, the anchor bonuses attach to.
  std::vector<eng::Handle<eng::Object>> body;
  eng::Handle<eng::AudioSource> levelCompleteAudio;
  /// Harmful contacts count (off during the continue blink and under a shield).
  bool isCollisionEnabled = true;
  /// The last obstacle that cost ammunition.
  eng::Handle<eng::Collider> prevObstacle;

  /// Bonus anchor of the selected bird (nullptr when the content lacks it).
  eng::Object* Body() const;
  /// Model of the selected bird (nullptr when the content lacks it).
  eng::Object* CurrentBird() const;

  /// Restart button: removes the bird, then GameController::NewGame.
  void OnRestartPress();
  /// Menu button: loads "Menu", nothing banked.
  void OnMenuPress();

  /// --check-content: what this component's rules need of the content.
  void CheckContent(std::vector<std::string>& problems) const override;
  void Start() override;
  void OnTriggerEnter(eng::Collider& other) override;

 private:
  eng::Routine DamageFlash();
};

}  // namespace skybird
