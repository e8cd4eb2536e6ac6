// The window backend, on SDL's offscreen video driver: high-DPI aware pointer conversion.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/log.h"
#include "engine/render/render_backend.h"
#include "engine/render/window_backend.h"

using namespace eng;

namespace {

TEST(WindowBackendTest, WindowPointsBecomeGamePixelsThroughTheLetterbox) {
  // Never open a real window from a test; without the offscreen driver there is nothing to try.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  auto backend = CreateWindowBackend({"test", 1000, 1000, false, false, ""});
  if (!backend) GTEST_SKIP() << "no offscreen video driver";
  EXPECT_TRUE(backend->windowed());
  const Vec2 out = backend->outputSize();
  ASSERT_GT(out.x, 0);
  // A square window shows the 16:9 view with bars above and below.
  const float scale = out.x / 1280;
  const Vec2 topLeftOfView{0, (out.y - 720 * scale) / 2};
  const Vec2 g = backend->WindowToGamePixel(topLeftOfView * (1000 / out.x));
  EXPECT_NEAR(g.x, 0, 0.01f);
  EXPECT_NEAR(g.y, 0, 0.01f);
  const Vec2 centre = backend->WindowToGamePixel({500, 500});
  EXPECT_NEAR(centre.x, 640, 0.01f);
  EXPECT_NEAR(centre.y, 360, 0.01f);
  EXPECT_LT(backend->WindowToGamePixel({500, 5}).y, 0) << "a point on the top bar";
  const Vec2 touch = backend->NormalizedToGamePixel({0.5f, 0.5f});
  EXPECT_NEAR(touch.x, 640, 0.01f);
  backend.reset();
  unsetenv("SDL_VIDEODRIVER");
}

TEST(WindowBackendTest, ShowsItsIconFromAnSvgAndOpensWithoutOne) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  const std::string icon = std::string(SKYBIRD_TEST_CONTENT_DIR) + "/sprites/ui/icon.svg";
  // The game's icon reads at its own size, opaque where the picture is.
  SDL_Surface* s = WindowBackend::LoadIcon(icon);
  ASSERT_NE(s, nullptr) << SDL_GetError();
  EXPECT_EQ(s->w, 256);
  EXPECT_EQ(s->h, 256);
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  ASSERT_NE(rgba, nullptr);
  const auto* px = static_cast<const Uint8*>(rgba->pixels);
  auto alpha = [&](int x, int y) { return px[y * rgba->pitch + x * 4 + 3]; };
  EXPECT_EQ(alpha(128, 128), 255) << "the middle of the icon";
  EXPECT_EQ(alpha(0, 0), 0) << "outside the rounded corner";
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(s);

  for (const std::string& file : {icon, std::string("/nonexistent/icon.svg")}) {
    SCOPED_TRACE(file);
    Log::Clear();
    WindowOptions o{"titled", 400, 300, false, false, file};
    auto backend = CreateWindowBackend(o);
    if (!backend) GTEST_SKIP() << "no offscreen video driver";
    auto* window = dynamic_cast<WindowBackend*>(backend.get());
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(window->window()), "titled");
    bool warned = false;
    for (const std::string& line : Log::Lines())
      warned = warned || line.find("no window icon from '" + file + "'") != std::string::npos;
    EXPECT_EQ(warned, file != icon);
  }
  unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
