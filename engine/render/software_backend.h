// Software rendering into memory, for headless screenshots and tests.
#pragma once

#include "engine/render/render_backend.h"

struct SDL_Surface;

namespace eng {

/// Draws into an ARGB surface with SDL's software renderer: the game view's size unless a
/// screen of another shape is asked for (what a wide phone or window shows).
class SoftwareBackend : public RenderBackend {
 public:
  explicit SoftwareBackend(Vec2 size = GameViewSize());
  ~SoftwareBackend() override;
  /// False if the surface or renderer could not be made.
  bool ok() const { return renderer() != nullptr; }

  Vec2 outputSize() const override;
  void Present() override;
  bool SavePng(const std::string& path) override;

  /// The picture's pixels (after Present); ARGB8888.
  SDL_Surface* surface() const { return surface_; }
  /// One pixel of the last picture as 0xAARRGGBB; 0 outside the surface.
  std::uint32_t PixelAt(int x, int y) const;

 private:
  SDL_Surface* surface_ = nullptr;
};

}  // namespace eng
