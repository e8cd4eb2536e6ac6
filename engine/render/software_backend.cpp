// Software rendering into memory.
#include "engine/render/software_backend.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>

#include "engine/core/log.h"

namespace eng {

// Draws into one memory surface through a software renderer, so finished pictures can be read back
// or saved. The constructor makes the surface, then the renderer on top of it; if either fails it
// logs and returns before Adopt, which is what CreateSoftwareBackend tests through ok(). Drawing
// has to be flushed by Present before the surface is read: SavePng does that itself, PixelAt does
// not.
SoftwareBackend::SoftwareBackend(Vec2 size) {
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, static_cast<int>(size.x)),
                                            std::max(1, static_cast<int>(size.y)), 32,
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
  // The renderer draws into the surface's memory, so it goes first and the surface after it.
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
  SDL_RWops* out = SDL_RWFromFile(path.c_str(), "wb");
  if (!out) {
    Log::Error("render: cannot write screenshot '" + path + "': " + SDL_GetError());
    return false;
  }
  // Saved through a file of our own: a write that fails (a full disk) shows only when it closes.
  const bool saved = IMG_SavePNG_RW(surface_, out, 0) == 0;
  // The message is copied before the close, which may set an error of its own. The close stands
  // first in the condition, so the file is closed even when encoding failed.
  const std::string error = saved ? "" : IMG_GetError();
  if (SDL_RWclose(out) != 0 || !saved) {
    Log::Error("render: cannot write screenshot '" + path +
               "': " + (saved ? std::string(SDL_GetError()) : error));
    return false;
  }
  return true;
}

std::uint32_t SoftwareBackend::PixelAt(int x, int y) const {
  if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return 0;
  // Rows are pitch bytes apart, which may be more than width x 4: with a pitch of 40, pixel (3, 2)
  // starts at byte 80 + 12 = 92.
  const auto* row = static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch;
  return reinterpret_cast<const std::uint32_t*>(row)[x];
}

std::unique_ptr<RenderBackend> CreateSoftwareBackend() {
  auto b = std::make_unique<SoftwareBackend>();
  if (!b->ok()) return nullptr;
  return b;
}

}  // namespace eng
