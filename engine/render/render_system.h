// The render phase: the world through the main camera, then the layers over it (canvases).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/subsystem.h"
#include "engine/render/painter.h"
#include "engine/render/render_backend.h"

namespace eng {

class Camera;
class Painter;
class RenderLayer;
class SoftwareBackend;
class SpriteRenderer;
class World;

/// Keeps the lists of cameras and sprites that are on, and draws them. Without a backend (a
/// headless run) the render phase costs nothing; Screenshot still draws the current picture
/// on demand through a software backend of its own.
class RenderSystem : public Subsystem {
 public:
  explicit RenderSystem(World& world);
  ~RenderSystem() override;

  /// The backend drawn into and presented every frame (a window); nullptr for none.
  void SetBackend(std::unique_ptr<RenderBackend> backend);
  RenderBackend* backend() const { return backend_.get(); }

  /// Draws the current picture into `target` without presenting it. False when the picture
  /// is plain black: no camera is on and nothing was drawn on any layer.
  bool DrawPicture(RenderBackend& target);
  /// Whether the last render phase presented its picture. A black picture is presented only
  /// when the window shows something else: a start-up scene with nothing to show costs no
  /// present until the first scene that does (before any present, the window counts as black).
  bool presentedLastFrame() const { return presented_; }
  /// Draws the current picture in memory (at the picture size, whatever the window) and writes
  /// it as a PNG; false (logged) on failure.
  bool Screenshot(const std::string& path);
  /// The size of the pictures drawn in memory, output pixels (default the game view's,
  /// 1280 x 720): another shape shows what a screen of that shape shows.
  void SetPictureSize(Vec2 size);
  Vec2 pictureSize() const { return pictureSize_; }
  /// The memory backend screenshots are drawn into (made on first use); tests read its pixels.
  SoftwareBackend* pictureBackend();

  /// The first active, enabled camera, or nullptr.
  Camera* mainCamera() const;
  /// Active, enabled sprite renderers in the order they are drawn.
  std::vector<SpriteRenderer*> DrawOrder() const;

  void AddLayer(RenderLayer* layer);
  void RemoveLayer(RenderLayer* layer);

  // Registration by the components themselves, when they turn on and off.
  void AddCamera(Camera* c);
  void RemoveCamera(Camera* c);
  void AddSprite(SpriteRenderer* s);
  void RemoveSprite(SpriteRenderer* s);

  void Render(World& world) override;
  void ComponentRemoved(Component& c) override;

 private:
  /// Draws the current picture through `painter`; false when it is plain black.
  bool Paint(Painter& painter);
  std::unique_ptr<RenderBackend> backend_;
  DrawList list_;  // the picture being drawn, when the backend keeps the one shown
  std::unique_ptr<SoftwareBackend> picture_;
  Vec2 pictureSize_ = GameViewSize();
  std::vector<Camera*> cameras_;          // creation order
  std::vector<SpriteRenderer*> sprites_;  // unordered; sorted when drawn
  std::vector<RenderLayer*> layers_;
  bool presented_ = false;
  /// The window shows a black picture of this output size (or nothing yet, size 0).
  bool showsBlack_ = true;
  Vec2 blackSize_{0, 0};
};

}  // namespace eng
