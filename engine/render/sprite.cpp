// Loading and rasterising sprites.
#include "engine/render/sprite.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <regex>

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

// The size the root element declares with plain (or px) width and height; nullopt when it
// uses other units or leaves them out, and the rasteriser has to work it out.
std::optional<Vec2> DeclaredSize(const std::string& svg) {
  const std::string tag = Sprite::SvgRootTag(svg);
  static const std::regex width(R"(\swidth\s*=\s*["']([0-9]*\.?[0-9]+)(px)?["'])");
  static const std::regex height(R"(\sheight\s*=\s*["']([0-9]*\.?[0-9]+)(px)?["'])");
  std::smatch w, h;
  if (!std::regex_search(tag, w, width) || !std::regex_search(tag, h, height)) return std::nullopt;
  const Vec2 size{std::stof(w[1].str()), std::stof(h[1].str())};
  if (!(size.x > 0 && size.y > 0)) return std::nullopt;
  return size;
}

// Side of the thumbnail that proves a picture with a declared size parses: loading a level's
// sprites at their full size cost more than half a second.
constexpr float kCheckSide = 32;

}  // namespace

std::shared_ptr<Sprite> Sprite::FromSvg(std::string name, std::string svg, float ppu,
                                        std::string& error, SvgCheck check) {
  if (svg.find("<svg") == std::string::npos) {
    error = "not an SVG file (no <svg> element)";
    return nullptr;
  }
  // Rasterising once checks that it parses: a thumbnail when the file declares its size, else
  // the file's own size, which gives the size. Only the size is wanted where nothing is drawn.
  const std::optional<Vec2> declared = DeclaredSize(svg);
  Vec2 size;
  if (declared && check == SvgCheck::SizeOnly) {
    size = *declared;
  } else {
    SDL_Surface* s = nullptr;
    if (declared) {
      const float k = std::min(1.0f, kCheckSide / std::max(declared->x, declared->y));
      s = Decode(svg, true, std::max(1, static_cast<int>(std::lround(declared->x * k))),
                 std::max(1, static_cast<int>(std::lround(declared->y * k))));
    } else {
      s = Decode(svg, true, 0, 0);
    }
    if (!s || s->w <= 0 || s->h <= 0) {
      error = std::string("SVG does not parse: ") + (s ? "empty picture" : IMG_GetError());
      if (s) SDL_FreeSurface(s);
      return nullptr;
    }
    size = declared ? *declared : Vec2{static_cast<float>(s->w), static_cast<float>(s->h)};
    SDL_FreeSurface(s);
  }
  auto sp = std::shared_ptr<Sprite>(new Sprite());
  sp->name_ = std::move(name);
  sp->id_ = NextId();
  sp->vector_ = true;
  sp->pixelSize_ = size;
  sp->pixelsPerUnit_ = ppu > 0 ? ppu : kDefaultPixelsPerUnit;
  sp->source_ = std::make_shared<const std::string>(std::move(svg));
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

std::string Sprite::SvgRootTag(const std::string& svg) {
  const auto start = svg.find("<svg");
  if (start == std::string::npos) return {};
  const auto end = svg.find('>', start);
  return svg.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

SDL_Surface* Sprite::RasteriseSvg(const std::string& svg, int width, int height) {
  return Decode(svg, true, width, height);
}

}  // namespace eng
