// Software rendering into memory.
#include "engine/render/software_backend.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include "engine/core/log.h"

namespace eng {

SoftwareBackend::SoftwareBackend() {
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(kGameViewWidth),
                                            static_cast<int>(kGameViewHeight), 32,
                                            SDL_PIXELFORMAT_ARGB8888);
  if (!surface_) {
    Log::Error(std::string("render: cannot make the picture surface: ") + SDL_GetError());
    return;
  }
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface_);
  if (!r) {
    Log::Error(std::string("render: cannot make the software renderer: ") + SDL_GetError());
    return;
  }
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
  Adopt(r);
}

SoftwareBackend::~SoftwareBackend() {
  ReleaseRenderer();
  if (surface_) SDL_FreeSurface(surface_);
}

Vec2 SoftwareBackend::outputSize() const {
  return surface_ ? Vec2(surface_->w, surface_->h) : GameViewSize();
}

void SoftwareBackend::Present() {
  // The software renderer batches commands; flushing makes them land in the surface.
  if (renderer()) SDL_RenderFlush(renderer());
}

bool SoftwareBackend::SavePng(const std::string& path) {
  if (!surface_) return false;
  Present();
  if (IMG_SavePNG(surface_, path.c_str()) != 0) {
    Log::Error("render: cannot write screenshot '" + path + "': " + IMG_GetError());
    return false;
  }
  return true;
}

std::uint32_t SoftwareBackend::PixelAt(int x, int y) const {
  if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return 0;
  const auto* row = static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch;
  return reinterpret_cast<const std::uint32_t*>(row)[x];
}

std::unique_ptr<RenderBackend> CreateSoftwareBackend() {
  auto b = std::make_unique<SoftwareBackend>();
  if (!b->ok()) return nullptr;
  return b;
}

}  // namespace eng
