// An SDL2 window with its renderer: the picture a player sees.
#pragma once

#include "engine/render/render_backend.h"

struct SDL_Window;

namespace eng {

/// A resizable, high-DPI aware window. Event polling is not done here: the input layer owns
/// the SDL event queue and calls ToggleFullscreen / WindowToGamePixel.
class WindowBackend : public RenderBackend {
 public:
  explicit WindowBackend(const WindowOptions& options);
  ~WindowBackend() override;
  bool ok() const { return renderer() != nullptr; }

  Vec2 outputSize() const override;
  void Present() override;
  bool SavePng(const std::string& path) override;
  bool windowed() const override { return true; }
  bool ToggleFullscreen() override;
  Vec2 WindowToGamePixel(Vec2 windowPoint) const override;

  SDL_Window* window() const { return window_; }

 private:
  SDL_Window* window_ = nullptr;
  bool videoStarted_ = false;
};

}  // namespace eng
