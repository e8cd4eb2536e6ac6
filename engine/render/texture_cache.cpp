// Per-renderer texture cache.
#include "engine/render/texture_cache.h"

#include <SDL2/SDL.h>

#include "engine/core/log.h"

namespace eng {

TextureCache::~TextureCache() {
  Clear();
}

const TextureCache::Entry* TextureCache::Find(const std::string& key) {
  auto it = entries_.find(key);
  if (it == entries_.end()) return nullptr;
  it->second.lastUsed = frame_;
  return &it->second;
}

const TextureCache::Entry* TextureCache::Put(const std::string& key, SDL_Surface* surface) {
  if (!surface) return nullptr;
  SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, surface);
  if (!tex) {
    Log::Error(std::string("render: cannot make a texture: ") + SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
  Entry& e = entries_[key];
  if (e.texture) SDL_DestroyTexture(e.texture);
  e = {tex, surface->w, surface->h, frame_};
  return &e;
}

void TextureCache::NextFrame() {
  ++frame_;
  if (frame_ % 60 != 0) return;  // sweeping every picture would cost more than it frees
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (frame_ - it->second.lastUsed > kKeepFrames) {
      SDL_DestroyTexture(it->second.texture);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

void TextureCache::Clear() {
  for (auto& [key, e] : entries_) SDL_DestroyTexture(e.texture);
  entries_.clear();
}

}  // namespace eng
