// Cost of the render phase: headless frames with nothing to draw, software pictures, UI presses.
#include <benchmark/benchmark.h>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/software_backend.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"

namespace {

// The drawing is 100 by 80 units, an ellipse and a small circle with no outside references, so the
// scene needs no content files.
const char* kSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="80"><ellipse cx="50" cy="40" )"
    R"(rx="45" ry="35" fill="#f2c230"/><circle cx="70" cy="30" r="8" fill="#fff"/></svg>)";

// A level-like scene: a camera, `sprites` sprites spread over the view, and a HUD of labels,
// bars and buttons.
struct Scene {
  explicit Scene(int sprites) {
    eng::Log::SetSink(nullptr);
    std::string error;
    // The SVG is turned into a sprite once and the same pointer goes to every renderer, so the
    // sprite count does not multiply parsing.
    auto sprite = eng::Sprite::FromSvg("bird", kSvg, 100, error);
    world.CreateObject("Cam")->AddComponent<eng::Camera>();
    for (int i = 0; i < sprites; ++i) {
      eng::Object* o = world.CreateObject("S");
      // Fills a grid of 16 columns (x -8 to 7) and 9 rows (y -4.5 to 3.5). After 144 sprites the
      // cells repeat: sprite 144 lands on the cell of sprite 0, at z 4 instead of 0.
      o->transform().setPosition({float(i % 16) - 8, float(i / 16 % 9) - 4.5f, float(i % 7)});
      o->transform().setEulerAngles({0, 0, float(i * 13)});
      auto* r = o->AddComponent<eng::SpriteRenderer>();
      r->sprite = {"bird", sprite};
      r->sortingOrder = i % 3;
    }
    eng::Object* hud = world.CreateObject("Hud");
    hud->AddComponent<eng::Canvas>();
    for (int i = 0; i < 20; ++i) {
      eng::Object* o = world.CreateObject("Label", hud);
      auto* rect = o->AddComponent<eng::UiRect>();
      // Five columns 300 apart and four rows 200 apart, centred on the anchor: label 7 is column
      // 2, row 1, at (0, -100). With a size of 260 by 80 the labels do not overlap.
      rect->anchoredPosition = {float(i % 5) * 300 - 600, float(i / 5) * 200 - 300};
      rect->sizeDelta = {260, 80};
      o->AddComponent<eng::Image>()->color = {0, 0, 0, 0.3f};
      o->AddComponent<eng::Button>();
      auto* text = world.CreateObject("Text", o)->AddComponent<eng::Text>();
      text->text = "Score " + std::to_string(i * 100);
      text->fontSize = 40;
    }
  }
  eng::World world;
};

void BM_HeadlessFrameDrawsNothing(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  for (auto _ : state) scene.world.Frame(1.0 / 60);
}
BENCHMARK(BM_HeadlessFrameDrawsNothing)->Arg(200)->Arg(1000);

void BM_SoftwarePicture(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  auto& rs = scene.world.EnsureSubsystem<eng::RenderSystem>();
  eng::SoftwareBackend* b = rs.pictureBackend();
  rs.DrawPicture(*b);  // rasterise sprites and labels once, as the first frame of a run does
  for (auto _ : state) {
    rs.DrawPicture(*b);
    b->Present();
  }
}
BENCHMARK(BM_SoftwarePicture)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_UiPressAndRelease(benchmark::State& state) {
  // With no sprites the scene still has its camera and the 20 buttons of the HUD.
  Scene scene(0);
  auto& ui = scene.world.EnsureSubsystem<eng::UiSystem>();
  for (auto _ : state) {
    // Press and release share one point and one iteration, so each iteration starts with the
    // pointer up.
    ui.PointerDown({640, 360});
    ui.PointerUp({640, 360});
  }
}
BENCHMARK(BM_UiPressAndRelease);

}  // namespace

BENCHMARK_MAIN();
