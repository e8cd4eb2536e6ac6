// Renderer ownership shared by both backends.
#include "engine/render/render_backend.h"

#include <SDL2/SDL.h>

#include "engine/render/kept_picture.h"

namespace eng {

// Holds the renderer for both kinds of backend: Adopt stores it and builds its texture cache, and
// ReleaseRenderer takes everything down again.
RenderBackend::RenderBackend() = default;

RenderBackend::~RenderBackend() = default;

// Needs Adopt first, since renderer_ is null until then.
void RenderBackend::EnableKeptPicture(bool redrawsParts) {
  kept_ = std::make_unique<KeptPicture>(renderer_, redrawsParts);
}

void RenderBackend::Adopt(SDL_Renderer* renderer) {
  renderer_ = renderer;
  textures_ = std::make_unique<TextureCache>(renderer);
}

void RenderBackend::Discard() {
  if (renderer_) SDL_RenderFlush(renderer_);
}

void RenderBackend::ReleaseRenderer() {
  rasterQueue_.reset();
  // These go first because SDL_DestroyRenderer also frees the renderer's textures.
  kept_.reset();
  textures_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
}

}  // namespace eng
