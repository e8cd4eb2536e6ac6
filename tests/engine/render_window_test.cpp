// The window backend, on SDL's offscreen video driver: high-DPI aware pointer conversion.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/render/render_backend.h"
#include "engine/render/window_backend.h"

using namespace eng;

namespace {

TEST(WindowBackendTest, WindowPointsBecomeGamePixelsThroughTheLetterbox) {
  // Never open a real window from a test; without the offscreen driver there is nothing to try.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  auto backend = CreateWindowBackend({"test", 1000, 1000, false, false});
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

}  // namespace
