// Where pictures go: an SDL2 window, or memory for headless screenshots.
#pragma once

#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/render/letterbox.h"
#include "engine/render/raster_queue.h"
#include "engine/render/texture_cache.h"

struct SDL_Renderer;

namespace eng {

class KeptPicture;

/// One SDL renderer and its textures. Both kinds draw the same picture through the same calls;
/// they differ only in where the pixels end up.
class RenderBackend {
 public:
  RenderBackend();
  virtual ~RenderBackend();

  SDL_Renderer* renderer() const { return renderer_; }
  TextureCache& textures() { return *textures_; }
  /// Where a window rasterises sprites at new sizes without stalling its frames; nullptr for
  /// a backend whose every picture must be exact (screenshots).
  RasterQueue* rasterQueue() { return rasterQueue_.get(); }
  /// The picture last shown, kept so a frame redraws only what changed (a window); nullptr
  /// for a backend that draws every picture whole (screenshots).
  KeptPicture* keptPicture() { return kept_.get(); }
  /// Output size in renderer pixels, asked afresh (a window may have been resized).
  virtual Vec2 outputSize() const = 0;
  Letterbox letterbox() const { return Letterbox::Fit(outputSize()); }

  /// Shows the finished picture (a window swaps buffers; memory only flushes).
  virtual void Present() = 0;
  /// Carries out the drawing queued for a picture that is not to be shown, so the renderer's
  /// queue of commands does not grow while nothing is presented.
  void Discard();
  /// Holds back a frame that presented nothing, as a present would have; nothing by default.
  virtual void HoldUnshownFrame() {}
  /// Holds back a frame whose picture is the one already shown (a calm menu): as long as a
  /// present would have; by default as an unshown frame.
  virtual void HoldUnchangedFrame() { HoldUnshownFrame(); }
  /// Writes the last finished picture as a PNG; false (logged) on failure.
  virtual bool SavePng(const std::string& path) = 0;

  /// True for a backend that shows a window.
  virtual bool windowed() const { return false; }
  /// Switches between a window and the whole screen (F11); false where there is no window.
  virtual bool ToggleFullscreen() { return false; }
  /// Puts the window into full screen (ON) or back; false when there is no window or the
  /// system refused.
  virtual bool SetFullscreen(bool on) {
    (void)on;
    return false;
  }
  /// A point in window coordinates (SDL mouse events) as a game pixel, through the high-DPI
  /// factor and the letterbox. Points on the bars fall outside [0, 1280) x [0, 720).
  virtual Vec2 WindowToGamePixel(Vec2 windowPoint) const {
    return letterbox().OutputToGame(windowPoint);
  }
  /// A touch point in window fractions (SDL finger events, 0..1) as a game pixel.
  Vec2 NormalizedToGamePixel(Vec2 fraction) const {
    return letterbox().OutputToGame(fraction * outputSize());
  }

 protected:
  /// Takes the renderer; the texture cache is freed before the renderer is destroyed.
  void Adopt(SDL_Renderer* renderer);
  void ReleaseRenderer();
  void EnableRasterQueue() { rasterQueue_ = std::make_unique<RasterQueue>(); }
  void EnableKeptPicture(bool redrawsParts);

 private:
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<TextureCache> textures_;
  std::unique_ptr<RasterQueue> rasterQueue_;
  std::unique_ptr<KeptPicture> kept_;
};

/// Settings of the game window.
struct WindowOptions {
  std::string title = "skybird";
  int width = 1280;  ///< window points
  int height = 720;  ///< window points
  bool fullscreen = false;
  bool vsync = true;
  /// The window's icon: an image file SDL_image reads (SVG at its own size); "" for none.
  std::string icon;
  /// Whoever calls each frame already holds it to the display (a browser's animation frames):
  /// presents then return at once, and nothing sleeps between frames.
  bool pacedByCaller = false;
};

/// Opens a resizable, high-DPI aware window with an SDL renderer (accelerated if it can be
/// had, else software). nullptr (logged) when no window can be made, e.g. without a display.
std::unique_ptr<RenderBackend> CreateWindowBackend(const WindowOptions& options = {});
/// A software renderer drawing into a 1280 x 720 surface in memory. Needs no display and no
/// SDL video subsystem. nullptr (logged) only if memory runs out.
std::unique_ptr<RenderBackend> CreateSoftwareBackend();

}  // namespace eng
