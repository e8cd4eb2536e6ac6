// Loading and rasterising sprites.
#include "engine/render/sprite.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <atomic>

namespace eng {
namespace {

std::uint64_t NextId() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

SDL_Surface* Decode(const std::string& bytes, bool svg, int width, int height) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return nullptr;
  SDL_Surface* s =
      svg ? (width > 0 || height > 0 ? IMG_LoadSizedSVG_RW(rw, width, height) : IMG_LoadSVG_RW(rw))
          : IMG_Load_RW(rw, 0);
  SDL_RWclose(rw);
  return s;
}

}  // namespace

std::shared_ptr<Sprite> Sprite::FromSvg(std::string name, std::string svg, float ppu,
                                        std::string& error) {
  if (svg.find("<svg") == std::string::npos) {
    error = "not an SVG file (no <svg> element)";
    return nullptr;
  }
  // Rasterising once at the file's own size checks that it parses and gives its size.
  SDL_Surface* s = Decode(svg, true, 0, 0);
  if (!s || s->w <= 0 || s->h <= 0) {
    error = std::string("SVG does not parse: ") + (s ? "empty picture" : IMG_GetError());
    if (s) SDL_FreeSurface(s);
    return nullptr;
  }
  auto sp = std::shared_ptr<Sprite>(new Sprite());
  sp->name_ = std::move(name);
  sp->id_ = NextId();
  sp->vector_ = true;
  sp->pixelSize_ = {static_cast<float>(s->w), static_cast<float>(s->h)};
  sp->pixelsPerUnit_ = ppu > 0 ? ppu : kDefaultPixelsPerUnit;
  sp->source_ = std::make_shared<const std::string>(std::move(svg));
  SDL_FreeSurface(s);
  return sp;
}

std::shared_ptr<Sprite> Sprite::FromBitmap(std::string name, std::string bytes, float ppu,
                                           std::string& error) {
  SDL_Surface* s = Decode(bytes, false, 0, 0);
  if (!s) {
    error = std::string("picture does not decode: ") + IMG_GetError();
    return nullptr;
  }
  auto sp = std::shared_ptr<Sprite>(new Sprite());
  sp->name_ = std::move(name);
  sp->id_ = NextId();
  sp->pixelSize_ = {static_cast<float>(s->w), static_cast<float>(s->h)};
  sp->pixelsPerUnit_ = ppu > 0 ? ppu : kDefaultPixelsPerUnit;
  sp->source_ = std::make_shared<const std::string>(std::move(bytes));
  SDL_FreeSurface(s);
  return sp;
}

std::shared_ptr<Sprite> Sprite::Placeholder(std::string name) {
  auto sp = std::shared_ptr<Sprite>(new Sprite());
  sp->name_ = std::move(name);
  sp->id_ = NextId();
  sp->placeholder_ = true;
  return sp;
}

SDL_Surface* Sprite::Rasterise(int width, int height) const {
  if (placeholder_) return nullptr;
  return Decode(*source_, vector_, vector_ ? width : 0, vector_ ? height : 0);
}

SDL_Surface* Sprite::RasteriseSvg(const std::string& svg, int width, int height) {
  return Decode(svg, true, width, height);
}

}  // namespace eng
