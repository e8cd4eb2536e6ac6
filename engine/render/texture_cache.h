// Textures made for one renderer (rasterised sprites, rendered text), kept while they are used.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace eng {

/// Textures belong to the renderer that made them, so each backend owns one cache and frees
/// it before its renderer. Entries not used for `kKeepFrames` pictures are dropped, which
/// bounds memory for labels whose text keeps changing (scores, timers).
class TextureCache {
 public:
  struct Entry {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    std::uint64_t lastUsed = 0;
  };
  static constexpr std::uint64_t kKeepFrames = 300;

  explicit TextureCache(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  /// The entry under `key`, marked as used this picture; nullptr when there is none.
  const Entry* Find(const std::string& key);
  /// Makes a texture from `surface` (which stays the caller's) and keeps it under `key`,
  /// replacing an older one. nullptr (logged) when the renderer refuses it.
  const Entry* Put(const std::string& key, SDL_Surface* surface);

  /// Starts a new picture: drops entries that have gone unused too long.
  void NextFrame();
  std::size_t size() const { return entries_.size(); }
  void Clear();

 private:
  SDL_Renderer* renderer_;
  std::uint64_t frame_ = 0;
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace eng
