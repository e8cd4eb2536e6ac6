// Screens wider than 16:9: the menu's and every level theme's backdrops reach the widest
// screen's sides, with no black and no bare camera colour showing there.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "tests/game/driver_test_env.h"

namespace {

struct Shot {
  const char* scene;  // "" for the menu
  float cameraSize;   // 0: the size the scene has by itself at that moment
  const char* what;
};

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

std::uint32_t RgbAt(SDL_Surface* s, int x, int y) {
  const auto* row = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
  std::uint8_t r = 0, g = 0, b = 0;
  SDL_GetRGB(reinterpret_cast<const std::uint32_t*>(row)[x], s->format, &r, &g, &b);
  return (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
}

class WideScreen : public DriverTest, public ::testing::WithParamInterface<Shot> {};

TEST_P(WideScreen, BackdropsReachTheSidesOfTheWidestScreen) {
  const Shot shot = GetParam();
  // Past the count-down's start, when the level's scenery stands where a player first sees it.
  Json script = Json::array();
  if (shot.cameraSize > 0)
    script.push_back(Json::object({{"time", 1.5},
                                   {"do", "set"},
                                   {"object", "Main Camera"},
                                   {"component", "Camera"},
                                   {"field", "orthographicSize"},
                                   {"value", shot.cameraSize}}));
  script.push_back(
      Json::object({{"time", 1.5}, {"do", "screenshot"}, {"file", (dir / "shot.png").string()}}));
  std::ofstream(dir / "script.json") << script.dump();
  const std::string scene = *shot.scene ? std::string(" --scene ") + shot.scene : "";
  const Outcome r = Skybird("--headless --seed 3 --screen 1728x720 --seconds 1.6 --data-dir " +
                            Q(dir / "data") + scene + " --script " + Q(dir / "script.json") +
                            " --dump " + Q(dir / "dump.json"));
  ASSERT_EQ(r.code, 0) << r.err;
  const Json dump = ReadJson(dir / "dump.json");
  const Json* camera = Object(dump, "Main Camera");
  ASSERT_NE(camera, nullptr);
  const Json& c = (*camera)["components"]["Camera"]["backgroundColor"];
  auto channel = [&](int i) { return std::uint32_t(std::lround(c[i].get<double>() * 255)); };
  const std::uint32_t bare = (channel(0) << 16) | (channel(1) << 8) | channel(2);

  SurfacePtr picture(IMG_Load((dir / "shot.png").c_str()), SDL_FreeSurface);
  ASSERT_TRUE(picture) << IMG_GetError();
  ASSERT_EQ(picture->w, 1728);
  ASSERT_EQ(picture->h, 720);
  // The outermost columns against the view's own edge columns (the view starts 224 pixels in):
  // never black, and never the bare camera colour where the view shows a backdrop there.
  for (auto [side, edge] : {std::pair{1, 226}, std::pair{1726, 1501}})
    for (int y = 2; y < 720; y += 6) {
      const std::uint32_t rgb = RgbAt(picture.get(), side, y);
      ASSERT_NE(rgb, 0x000000u) << shot.what << ": black at " << side << "," << y;
      if (RgbAt(picture.get(), edge, y) != bare) {
        ASSERT_NE(rgb, bare) << shot.what << ": the bare camera colour at " << side << "," << y;
      }
    }
}

INSTANTIATE_TEST_SUITE_P(
    MenuAndThemes, WideScreen,
    ::testing::Values(Shot{"", 0, "the menu"}, Shot{"Level1", 0, "the meadow"},
                      Shot{"Level6", 0, "the city"}, Shot{"Level11", 0, "the sea"},
                      Shot{"Level16", 0, "the mountains"}, Shot{"Level21", 0, "the night"},
                      Shot{"Level26", 0, "the launch"},
                      Shot{"Level1", 23, "the sky at the level camera's widest size"},
                      Shot{"Ending", 0, "the campaign's end"}),
    [](const auto& info) {
      return std::string(*info.param.scene ? info.param.scene : "Menu") +
             (info.param.cameraSize > 0 ? "Zoomed" : "");
    });

}  // namespace
