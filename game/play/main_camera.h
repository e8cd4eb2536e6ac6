// The level camera: follows the bird up with a lag that shortens for stronger birds and widens
// the view high up.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/tween/tween_handle.h"

namespace eng {
class Object;
class Camera;
}  // namespace eng

namespace skybird {

/// On the level's camera object (with eng::Camera, orthographic).
class MainCamera : public eng::Component {
 public:
  /// The bird to follow; nothing happens without one.
  eng::Handle<eng::Object> birdTransform;
  /// The camera's position when the level starts.
  eng::Vec3 startCameraPosition{0, 0, 0};
  /// Selected bird index + 1.
  int birdIndex = 1;

  void Start() override;
  void Update() override;

 private:
  /// The latest 1 s glide back to the start height. Each frame on the start line begins a new
  /// one from where the camera is; the newest writes last, so the earlier ones are stopped
  /// rather than left running (at time scale 0 they would never end and pile up).
  eng::TweenHandle homeTween_;
};

}  // namespace skybird
