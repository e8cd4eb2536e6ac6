// The AudioClip asset loader: names to files under content/audio, recipes rendered on load.
#include "engine/audio/audio_loaders.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/audio/audio_file.h"
#include "engine/audio/clip_cache.h"
#include "engine/audio/synth.h"
#include "engine/core/text_file.h"
#include "engine/core/world.h"

namespace eng {

namespace {

namespace fs = std::filesystem;

// A clip at least this long (the music) stays in the cache file while nothing plays it: it
// starts with a change of screen, where reading a few megabytes goes unnoticed. Effects must
// start at once and are small, so they stay in memory.
constexpr double kOnDemandSeconds = 8;

// A long clip read back from the cache when played; rendered and stored again if the cache
// file has gone meanwhile (the cache may be deleted at any time).
std::shared_ptr<const AudioClip> OnDemandClip(const std::string& cacheDir, const ClipKey& key,
                                              const SynthRecipe& recipe, const std::string& name,
                                              std::size_t frames) {
  auto read = [cacheDir, key, recipe, name]() -> std::shared_ptr<const AudioClip::Samples> {
    const ClipCache cache(cacheDir);
    float mixPeak = 0;
    if (auto samples = cache.LoadSamples(key, recipe, name, mixPeak)) return samples;
    auto clip = Synth::Render(recipe, name, &mixPeak);
    cache.Store(key, *clip, mixPeak);
    return clip->Acquire();
  };
  return std::make_shared<AudioClip>(frames, recipe.sampleRate, recipe.channels, std::move(read));
}

bool LongEnoughForDemand(std::size_t frames, const SynthRecipe& recipe) {
  return static_cast<double>(frames) >= kOnDemandSeconds * recipe.sampleRate;
}

std::shared_ptr<const AudioClip> LoadRecipe(const std::string& path, const std::string& name,
                                            std::string& error, const ClipCache* cache) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = name + ": cannot be read";
    return nullptr;
  }
  std::stringstream text;
  text << in.rdbuf();
  nlohmann::json json;
  try {
    json = nlohmann::json::parse(text.str());
  } catch (const nlohmann::json::parse_error& e) {
    const std::string& t = text.str();
    const std::size_t upTo = std::min<std::size_t>(e.byte, t.size());
    const long line = 1 + std::count(t.begin(), t.begin() + static_cast<long>(upTo), '\n');
    error = name + ": not valid JSON at line " + std::to_string(line) + ": " + e.what();
    return nullptr;
  }
  SynthRecipe recipe;
  if (!SynthRecipe::Parse(json, name, recipe, error)) return nullptr;
  if (!cache) return Synth::Render(recipe, name);
  const ClipKey key = ClipKey::For(json.dump(), recipe);
  float mixPeak = 0;
  std::size_t frames = 0;
  if (cache->Peek(key, recipe, frames, mixPeak) && LongEnoughForDemand(frames, recipe)) {
    Synth::ReportScaleDown(name, mixPeak);
    return OnDemandClip(cache->dir(), key, recipe, name, frames);
  }
  if (auto clip = cache->Load(key, recipe, name, mixPeak)) {
    Synth::ReportScaleDown(name, mixPeak);
    return clip;
  }
  auto clip = Synth::Render(recipe, name, &mixPeak);
  if (cache->Store(key, *clip, mixPeak) && LongEnoughForDemand(clip->frames(), recipe))
    return OnDemandClip(cache->dir(), key, recipe, name, clip->frames());
  return clip;
}

}  // namespace

std::shared_ptr<const AudioClip> LoadAudioClipFile(const std::string& path,
                                                   const std::string& displayName,
                                                   std::string& error, const ClipCache* cache) {
  if (EndsWith(path, ".json")) return LoadRecipe(path, displayName, error, cache);
  if (EndsWith(path, ".wav")) return LoadWavFile(path, displayName, error);
  if (EndsWith(path, ".ogg")) return LoadOggFile(path, displayName, error);
  error = displayName + ": not a sound file (.json recipe, .wav or .ogg)";
  return nullptr;
}

void InstallAudioLoaders(World& world, const std::string& contentDir, const std::string& cacheDir) {
  std::shared_ptr<const ClipCache> cache =
      cacheDir.empty() ? nullptr : std::make_shared<ClipCache>(cacheDir);
  world.assets().SetLoader<AudioClip>(
      [contentDir, cache](const std::string& name,
                          std::string& error) -> std::shared_ptr<const AudioClip> {
        std::string rel = name.rfind("audio/", 0) == 0 ? name : "audio/" + name;
        // Asset names stay inside the content folder, whatever a broken file asks for.
        if (name.empty() || rel.find("..") != std::string::npos || name.front() == '/') {
          error = "'" + name + "' is not a sound name inside the content folder";
          return nullptr;
        }
        const fs::path root(contentDir);
        if (EndsWith(rel, ".json") || EndsWith(rel, ".wav") || EndsWith(rel, ".ogg")) {
          if (!fs::is_regular_file(root / rel)) {
            error = rel + ": no such file";
            return nullptr;
          }
          return LoadAudioClipFile((root / rel).string(), rel, error, cache.get());
        }
        for (const char* ending : {".json", ".wav", ".ogg"}) {
          const std::string candidate = rel + ending;
          if (fs::is_regular_file(root / candidate))
            return LoadAudioClipFile((root / candidate).string(), candidate, error, cache.get());
        }
        error = "no sound file " + rel + ".json, .wav or .ogg";
        return nullptr;
      });
}

}  // namespace eng
