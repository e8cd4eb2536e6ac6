// Cost of the sounds start-up loads (every clip the AudioManager template names, music loops
// included): rendered from their recipes, rendered and written to an empty clip cache (a first
// start), and read back from a filled one (every later start).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "engine/audio/audio_loaders.h"
#include "engine/audio/clip_cache.h"
#include "engine/core/log.h"

namespace fs = std::filesystem;

namespace {

const fs::path kContent = SKYBIRD_CONTENT_DIR;

void CollectAudioNames(const nlohmann::json& j, std::set<std::string>& out) {
  if (j.is_string() && j.get<std::string>().rfind("audio/", 0) == 0) out.insert(j);
  if (j.is_structured())
    for (const auto& v : j) CollectAudioNames(v, out);
}

// The recipe files of the start-up clips.
std::set<std::string> StartupRecipes() {
  std::set<std::string> names, files;
  CollectAudioNames(nlohmann::json::parse(std::ifstream(kContent / "templates/AudioManager.json")),
                    names);
  for (const std::string& n : names) files.insert((kContent / (n + ".json")).string());
  return files;
}

void LoadAll(const std::set<std::string>& files, const eng::ClipCache* cache) {
  for (const std::string& f : files) {
    std::string error;
    auto clip = eng::LoadAudioClipFile(f, f, error, cache);
    if (!clip) throw std::runtime_error(error);
    benchmark::DoNotOptimize(clip);
  }
}

struct TempDir {
  fs::path path = fs::temp_directory_path() / ("skybird_audio_bench_" + std::to_string(getpid()));
  ~TempDir() { fs::remove_all(path); }
};

void BM_StartupAudioRender(benchmark::State& state) {
  eng::Log::SetSink(nullptr);
  const auto files = StartupRecipes();
  for (auto _ : state) LoadAll(files, nullptr);
  state.counters["clips"] = static_cast<double>(files.size());
}
BENCHMARK(BM_StartupAudioRender)->Unit(benchmark::kMillisecond);

void BM_StartupAudioRenderIntoEmptyCache(benchmark::State& state) {
  eng::Log::SetSink(nullptr);
  const auto files = StartupRecipes();
  TempDir dir;
  const eng::ClipCache cache(dir.path.string());
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(dir.path);
    state.ResumeTiming();
    LoadAll(files, &cache);
  }
}
BENCHMARK(BM_StartupAudioRenderIntoEmptyCache)->Unit(benchmark::kMillisecond);

void BM_StartupAudioCacheHit(benchmark::State& state) {
  eng::Log::SetSink(nullptr);
  const auto files = StartupRecipes();
  TempDir dir;
  const eng::ClipCache cache(dir.path.string());
  LoadAll(files, &cache);  // fills it
  for (auto _ : state) LoadAll(files, &cache);
}
BENCHMARK(BM_StartupAudioCacheHit)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
