// A dropping: falls from each shot and decides what it hits.
#pragma once

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/type_registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody_2d.h"

namespace skybird {

/// On the dropping template (its object name contains "Bullet", which the bird and the
/// ground characters look for). Hits flying obstacles, splashes and rests on the ground,
/// vanishes on anything else; droppings, the bird, the press areas and pickups are passed.
class Bullet : public eng::Component {
 public:
  /// Hit sound, on an object that outlives the dropping so it is heard after it is gone.
  eng::Handle<eng::AudioSource> aimCollisionAudio;
  /// The dropping's own body, taken at start.
  eng::Handle<eng::Rigidbody2D> physicsBody;
  /// The splash on the ground: the audio source on the dropping's own object, taken at start.
  eng::Handle<eng::AudioSource> SplashAS;

  /// Takes the shot's gravity and a push down and to the left that grows with the shot force.
  /// --check-content: what this component's rules need of the content.
  void CheckContent(std::vector<std::string>& problems) const override;
  void Start() override;
  void OnTriggerEnter(eng::Collider& other) override;

  /// Seconds a dropping rests on the ground before it goes.
  static constexpr float kSplashTime = 0.8f;

  static void Describe(eng::TypeBuilder<Bullet>& t);

 private:
  /// Plays the hit sound so that it outlives the dropping.
  void PlayHit();
};

}  // namespace skybird
