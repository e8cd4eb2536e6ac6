// Something drawn over the world picture (the UI's canvases).
#pragma once

namespace eng {

class Camera;
class Painter;

/// Drawn after the world, in the order layers were added. Layers are other modules' subsystems
/// of the same world, so they live as long as the render system's world does.
class RenderLayer {
 public:
  virtual ~RenderLayer() = default;
  /// Draws over the world seen through `mainCamera` (nullptr when no camera is on).
  virtual void DrawLayer(Painter& painter, const Camera* mainCamera) = 0;
};

}  // namespace eng
