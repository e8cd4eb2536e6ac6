// The AudioClip asset loader: names to files under content/audio, recipes rendered on load.
#include "engine/audio/audio_loaders.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/audio/audio_file.h"
#include "engine/audio/clip_cache.h"
#include "engine/audio/synth.h"
#include "engine/core/json_file.h"
#include "engine/core/text_file.h"
#include "engine/core/world.h"

namespace eng {

namespace {

namespace fs = std::filesystem;

std::shared_ptr<const AudioClip> LoadRecipe(const std::string& path, const std::string& name,
                                            std::string& error, const ClipCache* cache) {
  nlohmann::json json;
  if (!ReadJsonFile(path, name, json, error)) return nullptr;
  SynthRecipe recipe;
  if (!SynthRecipe::Parse(json, name, recipe, error)) return nullptr;
  if (!cache) return Synth::Render(recipe, name);
  const ClipKey key = ClipKey::For(json.dump(), recipe);
  float mixPeak = 0;
  if (auto clip = cache->Load(key, recipe, name, mixPeak)) {
    Synth::ReportScaleDown(name, mixPeak);
    return clip;
  }
  auto clip = Synth::Render(recipe, name, &mixPeak);
  cache->Store(key, *clip, mixPeak);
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
        // A name the file system cannot even look up (too long, say) is a missing file.
        std::error_code ec;
        if (EndsWith(rel, ".json") || EndsWith(rel, ".wav") || EndsWith(rel, ".ogg")) {
          if (!fs::is_regular_file(root / rel, ec)) {
            error = rel + ": no such file";
            return nullptr;
          }
          return LoadAudioClipFile((root / rel).string(), rel, error, cache.get());
        }
        for (const char* ending : {".json", ".wav", ".ogg"}) {
          const std::string candidate = rel + ending;
          if (fs::is_regular_file(root / candidate, ec))
            return LoadAudioClipFile((root / candidate).string(), candidate, error, cache.get());
        }
        error = "no sound file " + rel + ".json, .wav or .ogg";
        return nullptr;
      });
}

}  // namespace eng
