// An SDL2 window with its renderer: the picture a player sees.
#pragma once

#include <memory>

#include "engine/render/frame_pacer.h"
#include "engine/render/render_backend.h"

union SDL_Event;
struct SDL_Surface;
struct SDL_Window;

namespace eng {

/// A resizable, high-DPI aware window. Event polling is not done here: the input layer owns
/// the SDL event queue and calls ToggleFullscreen / WindowToGamePixel. Presents are paced to
/// the display's refresh rate where vsync does not hold them back.
class WindowBackend : public RenderBackend {
 public:
  explicit WindowBackend(const WindowOptions& options);
  ~WindowBackend() override;
  bool ok() const { return renderer() != nullptr; }

  Vec2 outputSize() const override;
  void Present() override;
  /// Until the background work under way has answered (its answer then lands in the next
  /// frame, as in a headless run), at most a tenth of a second so window events are still
  /// read; one refresh period when there is none. A window that shows nothing new (a start-up
  /// scene waiting for a login) neither spins nor lets frames pass before the answer.
  void HoldUnshownFrame() override;
  /// To the end of the refresh period, as a presented frame, without waiting on background
  /// work: the picture moves on in the next frame as it would have.
  void HoldUnchangedFrame() override;
  bool SavePng(const std::string& path) override;
  bool windowed() const override { return true; }
  bool ToggleFullscreen() override;
  bool SetFullscreen(bool on) override;
  Vec2 WindowToGamePixel(Vec2 windowPoint) const override;

  SDL_Window* window() const { return window_; }
  /// Shows the picture in FILE as the window's icon (the task bar's, the title bar's); false,
  /// with a warning logged, when it cannot be read.
  bool SetIcon(const std::string& file);
  /// The picture in FILE as a surface for an icon (the caller frees it); nullptr, logged, when it
  /// cannot be read.
  static SDL_Surface* LoadIcon(const std::string& file);
  /// The refresh rate the display reports, 0 when it does not say.
  int displayRefreshRate() const;

 private:
  /// Sees window events as they are queued: an uncovered window needs its picture again.
  static int WatchEvent(void* self, SDL_Event* event);
  SDL_Window* window_ = nullptr;
  bool watching_ = false;
  bool videoStarted_ = false;
  std::unique_ptr<FramePacer> pacer_;  ///< none when the caller paces the frames
};

}  // namespace eng
