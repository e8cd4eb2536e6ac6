// Smooth pictures (gradients, flat veils) become small textures stretched back; pictures with
// sharp edges, small ones and ones without alpha stay as they are.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "engine/core/world.h"
#include "engine/render/painter.h"
#include "engine/render/render_loaders.h"
#include "engine/render/smooth_picture.h"
#include "engine/render/software_backend.h"
#include "engine/render/sprite.h"

using namespace eng;

namespace {

const std::string kData = (std::filesystem::path(__FILE__).parent_path() / "data").string();

using Paint = std::function<std::uint32_t(int x, int y, int w, int h)>;  // 0xAARRGGBB

// Calls paint once for every pixel and stores its value unchanged, so the format must have 32 bits
// per pixel. The pitch counts bytes and may exceed the row's width, hence the division by 4 to
// index whole pixels. The caller frees the surface.
SDL_Surface* Make(int w, int h, const Paint& paint, Uint32 format = SDL_PIXELFORMAT_ARGB8888) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      static_cast<std::uint32_t*>(s->pixels)[y * s->pitch / 4 + x] = paint(x, y, w, h);
  return s;
}

// Both values must stay within 0 to 255, because nothing is masked and a larger one would spill
// into the next channel. The painters below keep to that: the gradient ends at 40 + 180 = 220 and
// the noise at 4 x 40 = 160.
std::uint32_t Grey(int v, int a = 255) {
  return (static_cast<std::uint32_t>(a) << 24) | (v << 16) | (v << 8) | v;
}

TEST(SmoothPicture, OnlySmoothLargePicturesWithAlphaShrink) {
  struct Case {
    const char* name;
    int w, h;
    Paint paint;
    Uint32 format;
    // Per side, not by area, and a lower bound only: shrinking further also passes as long as the
    // stretched picture still matches.
    int expectFactorAtLeast;  // 0: not shrunk
  };
  const Case cases[] = {
      {"flat veil", 1455, 819, [](int, int, int, int) { return Grey(20, 150); },
       SDL_PIXELFORMAT_ARGB8888, 16},
      {"vertical gradient", 1024, 768,
       [](int, int y, int, int h) { return Grey(40 + 180 * y / (h - 1)); },
       SDL_PIXELFORMAT_ARGB8888, 4},
      {"hard edge", 1024, 768, [](int x, int, int w, int) { return Grey(x < w / 2 ? 0 : 255); },
       SDL_PIXELFORMAT_ARGB8888, 0},
      {"one-pixel line", 1024, 768,
       [](int x, int y, int, int) { return Grey(x == 300 && y > 10 ? 0 : 200); },
       SDL_PIXELFORMAT_ARGB8888, 0},
      {"fine noise", 1024, 768,
       [](int x, int y, int, int) { return Grey((x * 7 + y * 13) % 5 * 40); },
       SDL_PIXELFORMAT_ARGB8888, 0},
      {"small flat", 300, 300, [](int, int, int, int) { return Grey(80); },
       SDL_PIXELFORMAT_ARGB8888, 0},
      {"no alpha", 1024, 768, [](int, int, int, int) { return Grey(80); }, SDL_PIXELFORMAT_RGB888,
       0},
  };
  for (const Case& c : cases) {
    SDL_Surface* s = Make(c.w, c.h, c.paint, c.format);
    // Null means that the picture should be kept as it is. Otherwise the result is a new surface
    // to free, and the source still belongs to the caller in both cases.
    SDL_Surface* small = ShrinkSmoothPicture(s);
    if (c.expectFactorAtLeast == 0) {
      EXPECT_EQ(small, nullptr) << c.name;
    } else {
      ASSERT_NE(small, nullptr) << c.name;
      // The division rounds up, since a small texture must still cover a width that the factor
      // does not divide: 1455 / 16 allows 91 pixels, not 90.
      EXPECT_LE(small->w, (c.w + c.expectFactorAtLeast - 1) / c.expectFactorAtLeast) << c.name;
      EXPECT_EQ(small->format->format, s->format->format) << c.name;
      // Stretched back, it is the same picture to within the tolerance.
      SDL_Surface* back = SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 32, s->format->format);
      SDL_SetSurfaceBlendMode(small, SDL_BLENDMODE_NONE);
      ASSERT_EQ(SDL_SoftStretchLinear(small, nullptr, back, nullptr), 0) << SDL_GetError();
      int worst = 0;
      // A sample every 7 pixels is enough for smooth pictures and keeps the loop short: 147 x 110
      // points for 1024 x 768.
      for (int y = 0; y < c.h; y += 7)
        for (int x = 0; x < c.w; x += 7) {
          const std::uint32_t a = static_cast<std::uint32_t*>(s->pixels)[y * s->pitch / 4 + x];
          const std::uint32_t b =
              static_cast<std::uint32_t*>(back->pixels)[y * back->pitch / 4 + x];
          // The shifts 0, 8, 16 and 24 visit all four bytes, so a wrong alpha fails just like a
          // wrong colour.
          for (int k = 0; k < 32; k += 8)
            worst = std::max(worst, std::abs(int((a >> k) & 0xff) - int((b >> k) & 0xff)));
        }
      // Two levels beyond the shared tolerance leave room for rounding in this second stretch.
      EXPECT_LE(worst, kSmoothTolerance + 2) << c.name;
      SDL_FreeSurface(back);
      SDL_FreeSurface(small);
    }
    SDL_FreeSurface(s);
  }
}

TEST(SmoothPicture, AFullScreenGradientSpriteGetsASmallTextureAndLooksTheSame) {
  World world;
  InstallRenderLoaders(world, kData);
  std::string error;
  auto sprite = world.assets().Get<Sprite>("sprites/gradient", error).ptr;
  ASSERT_TRUE(sprite) << error;
  SoftwareBackend b;
  ASSERT_TRUE(b.ok());
  {
    // The painter lives in its own block, so it is gone before the picture is presented and read.
    Painter p(b);
    const Quad q{Vec2{0, 720}, Vec2{1280, 720}, Vec2{1280, 0}, Vec2{0, 0}};
    p.DrawSprite(*sprite, q, {1280, 720}, QuadUv{}, Color{1, 1, 1, 1});
  }
  b.Present();
  // A sixteenth of the full-screen bytes corresponds to a factor of 4 on each side.
  EXPECT_LE(b.textures().bytes(), TextureCache::BytesOf(1280, 720) / 16);
  // Top, middle and bottom rows keep the gradient's colours (#2f8ef0 to #d9f3ff).
  auto blue = [&](int y) { return static_cast<int>(b.PixelAt(640, y) & 0xff); };
  // Blue differs by only 15 levels from top to bottom, too little to say much about the middle.
  // Red runs from 47 to 217, so the middle row is checked there, at 132.
  EXPECT_NEAR(blue(0), 0xf0, 3);
  EXPECT_NEAR(blue(719), 0xff, 3);
  auto red = [&](int y) { return static_cast<int>((b.PixelAt(640, y) >> 16) & 0xff); };
  EXPECT_NEAR(red(360), (0x2f + 0xd9) / 2, 3);
}

}  // namespace

// The shipped veil behind windows is flat, so at every window size it is kept as a small
// texture: an edge row or column left partly covered by the rasteriser would be a sharp edge
// and keep the whole picture at full size.
TEST(SmoothPicture, ShippedWindowVeilGetsASmallTextureAtEveryWindowSize) {
  World world;
  InstallRenderLoaders(world, SKYBIRD_TEST_CONTENT_DIR);
  const struct {
    const char* name;
    // 16 x 16 means that the texture must shrink by 16 on each side, to 1/256 of its bytes.
    std::size_t shrinksAtLeast;  // in area
  } sprites[] = {{"sprites/ui/ui_dim", 16 * 16}};
  for (const auto& c : sprites) {
    std::string error;
    auto sprite = world.assets().Get<Sprite>(c.name, error).ptr;
    ASSERT_TRUE(sprite) << error;
    // The quad stays at the full game view while the output size changes, because it is the output
    // size that decides how large the veil is rasterised.
    for (Vec2 output :
         {Vec2{1280, 720}, Vec2{1920, 1080}, Vec2{1366, 768}, Vec2{2560, 1440}, Vec2{800, 450}}) {
      // A fresh backend for each size keeps textures of earlier sizes out of the byte count.
      SoftwareBackend b;
      ASSERT_TRUE(b.ok());
      {
        Painter p(b);
        const Quad q{Vec2{0, 720}, Vec2{1280, 720}, Vec2{1280, 0}, Vec2{0, 0}};
        p.DrawSprite(*sprite, q, output, QuadUv{}, Color{1, 1, 1, 1});
      }
      // Repeats the painter's choice of size to learn what the unshrunk texture would take: the
      // larger of the two side ratios, rounded up to a scale step.
      const float scale = Painter::StepScale(Painter::ScaleStep(
          std::max(output.x / sprite->pixelSize().x, output.y / sprite->pixelSize().y)));
      const std::size_t full =
          TextureCache::BytesOf(static_cast<int>(std::lround(sprite->pixelSize().x * scale)),
                                static_cast<int>(std::lround(sprite->pixelSize().y * scale)));
      // The fixed 4096 bytes matter because sides of a small texture round up to whole pixels,
      // which weighs more the smaller it is.
      EXPECT_LE(b.textures().bytes(), full / c.shrinksAtLeast + 4096)
          << c.name << " for " << output.x << " x " << output.y;
    }
  }
}
