// Cost of loading the game's own sprites (every SVG under content/sprites), as a level start
// does for the pictures it uses, and of rasterising a big one at a new size.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/sprite.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSprites = fs::path(__FILE__).parent_path().parent_path() / "content" / "sprites";

std::vector<std::string> ShippedSvgs() {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(kSprites)) {
    if (e.path().extension() != ".svg") continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    out.push_back(ss.str());
  }
  return out;
}

void BM_LoadShippedSprites(benchmark::State& state) {
  eng::Log::SetSink(nullptr);
  const std::vector<std::string> svgs = ShippedSvgs();
  for (auto _ : state) {
    for (const std::string& svg : svgs) {
      std::string error;
      benchmark::DoNotOptimize(eng::Sprite::FromSvg("s", svg, 0, error));
    }
  }
  state.counters["sprites"] = static_cast<double>(svgs.size());
}
BENCHMARK(BM_LoadShippedSprites)->Unit(benchmark::kMillisecond);

// The sky at the size a zoomed level camera asks for: the work the window's raster queue takes
// off the frame loop.
void BM_RasteriseSkyAtViewSize(benchmark::State& state) {
  eng::Log::SetSink(nullptr);
  std::ifstream in(kSprites / "game" / "sky.svg", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string error;
  auto sky = eng::Sprite::FromSvg("sky", ss.str(), 0, error);
  for (auto _ : state) {
    SDL_Surface* s = sky->Rasterise(2048, 1152);
    benchmark::DoNotOptimize(s);
    SDL_FreeSurface(s);
  }
}
BENCHMARK(BM_RasteriseSkyAtViewSize)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
