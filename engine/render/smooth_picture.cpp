// Shrinking smooth pictures, checked against their own bilinear reconstruction.
#include "engine/render/smooth_picture.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace eng {
namespace {

// 8 bits a channel, as the texture made from it will hold them: a quarter of what floats
// would take, which for a picture shrunk by half is as much as the picture itself.
struct Image {
  int w = 0, h = 0;
  std::vector<std::uint8_t> px;  // 4 channels per pixel, in the surface's own byte order
  const std::uint8_t* at(int x, int y) const {
    return &px[(static_cast<std::size_t>(y) * w + x) * 4];
  }
};

const std::uint8_t* Row(const SDL_Surface* s, int y) {
  return static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
}

// Box average of the source over each target pixel's footprint.
Image Shrink(const SDL_Surface* s, int w, int h) {
  Image out;
  out.w = w;
  out.h = h;
  out.px.assign(static_cast<std::size_t>(w) * h * 4, 0);
  for (int ty = 0; ty < h; ++ty) {
    const int y0 = ty * s->h / h, y1 = std::max(y0 + 1, (ty + 1) * s->h / h);
    for (int tx = 0; tx < w; ++tx) {
      const int x0 = tx * s->w / w, x1 = std::max(x0 + 1, (tx + 1) * s->w / w);
      float sum[4] = {0, 0, 0, 0};
      for (int y = y0; y < y1; ++y) {
        const std::uint8_t* row = Row(s, y);
        for (int x = x0; x < x1; ++x)
          for (int c = 0; c < 4; ++c) sum[c] += row[x * 4 + c];
      }
      const float n = static_cast<float>((y1 - y0) * (x1 - x0));
      std::uint8_t* dst = &out.px[(static_cast<std::size_t>(ty) * w + tx) * 4];
      for (int c = 0; c < 4; ++c) dst[c] = static_cast<std::uint8_t>(std::lround(sum[c] / n));
    }
  }
  return out;
}

// Whether stretching `small` over the source's size reproduces every source pixel, sampling
// as a linear-filtering renderer does (texel centres, edges clamped).
bool Reproduces(const SDL_Surface* s, const Image& small, int alphaByte) {
  const float sx = static_cast<float>(small.w) / s->w, sy = static_cast<float>(small.h) / s->h;
  for (int y = 0; y < s->h; ++y) {
    const float v = std::clamp((y + 0.5f) * sy - 0.5f, 0.0f, static_cast<float>(small.h - 1));
    const int v0 = static_cast<int>(v), v1 = std::min(v0 + 1, small.h - 1);
    const float fv = v - v0;
    const std::uint8_t* row = Row(s, y);
    for (int x = 0; x < s->w; ++x) {
      const float u = std::clamp((x + 0.5f) * sx - 0.5f, 0.0f, static_cast<float>(small.w - 1));
      const int u0 = static_cast<int>(u), u1 = std::min(u0 + 1, small.w - 1);
      const float fu = u - u0;
      const std::uint8_t *a = small.at(u0, v0), *b = small.at(u1, v0), *c = small.at(u0, v1),
                         *d = small.at(u1, v1);
      float got[4];
      for (int k = 0; k < 4; ++k)
        got[k] = (a[k] * (1 - fu) + b[k] * fu) * (1 - fv) + (c[k] * (1 - fu) + d[k] * fu) * fv;
      const std::uint8_t* want = row + x * 4;
      const float wantA = want[alphaByte] / 255.0f, gotA = got[alphaByte] / 255.0f;
      for (int k = 0; k < 4; ++k) {
        // Colour counts as much as it covers: under a transparent pixel it does not show.
        const float diff = k == alphaByte ? got[k] - want[k] : got[k] * gotA - want[k] * wantA;
        if (std::fabs(diff) > kSmoothTolerance) return false;
      }
    }
  }
  return true;
}

}  // namespace

SDL_Surface* ShrinkSmoothPicture(const SDL_Surface* s) {
  if (!s || !s->format || s->format->BytesPerPixel != 4 || s->w * s->h < kSmoothMinArea)
    return nullptr;
  if (SDL_MUSTLOCK(s)) return nullptr;
  const int alphaByte = s->format->Amask ? static_cast<int>(s->format->Ashift / 8) : -1;
  if (alphaByte < 0) return nullptr;
  for (int factor : {16, 8, 4, 2}) {
    const int w = std::max(1, (s->w + factor - 1) / factor);
    const int h = std::max(1, (s->h + factor - 1) / factor);
    const Image small = Shrink(s, w, h);
    if (!Reproduces(s, small, alphaByte)) continue;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, s->format->format);
    if (!out) return nullptr;
    for (int y = 0; y < h; ++y) {
      auto* row =
          static_cast<std::uint8_t*>(out->pixels) + static_cast<std::ptrdiff_t>(y) * out->pitch;
      std::copy_n(&small.px[static_cast<std::size_t>(y) * w * 4], w * 4, row);
    }
    return out;
  }
  return nullptr;
}

}  // namespace eng
