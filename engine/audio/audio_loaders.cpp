// The AudioClip asset loader: names to files under content/audio, recipes rendered on load.
#include "engine/audio/audio_loaders.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_file.h"
#include "engine/audio/clip_cache.h"
#include "engine/audio/deferred_log.h"
#include "engine/audio/synth.h"
#include "engine/core/between_frames.h"
#include "engine/core/json_file.h"
#include "engine/core/text_file.h"
#include "engine/core/world.h"

namespace eng {

namespace {

namespace fs = std::filesystem;

// A clip at least this long (the music) stays in the cache file while nothing plays it: it
// starts with a change of screen, where reading a few megabytes goes unnoticed. Effects must
// start at once and are small, so they stay in memory.
constexpr double kOnDemandSeconds = 8;

// A long clip read back from the cache when played, or streamed from it; rendered and stored
// again if the cache file has gone meanwhile (the cache may be deleted at any time).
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
  // A loop of it can play straight from the cache file, a block at a time.
  auto open = [cacheDir, key, recipe, name]() -> std::unique_ptr<ClipStream> {
    return ClipCache(cacheDir).OpenStream(key, recipe, name);
  };
  return std::make_shared<AudioClip>(frames, recipe.sampleRate, recipe.channels, std::move(read),
                                     std::move(open));
}

bool LongEnoughForDemand(std::size_t frames, const SynthRecipe& recipe) {
  return static_cast<double>(frames) >= kOnDemandSeconds * recipe.sampleRate;
}

std::shared_ptr<const AudioClip> LoadRecipe(const std::string& path, const std::string& name,
                                            std::string& error, const ClipCache* cache) {
  nlohmann::json json;
  if (!ReadJsonFile(path, name, json, error)) return nullptr;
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
  // Where there are no threads (the browser) nothing makes a long clip ahead of its asker, and
  // the music would hold up the game's start: it is made when first played, which is at a
  // change of screen (the menu's track on the menu, the game's at a level's start).
  if (BetweenFrames::Active() && !cache->dir().empty()) {
    const std::size_t frames = Synth::Frames(recipe);
    if (LongEnoughForDemand(frames, recipe))
      return OnDemandClip(cache->dir(), key, recipe, name, frames);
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

namespace {

// Every recipe of a content folder, made on a few threads of its own from the moment the loader
// is installed (the window opens meanwhile), and handed over when a scene asks for it. A recipe
// asked for before a thread has started on it is made by the asker; one under way is waited for.
class ClipPrefetch {
 public:
  ClipPrefetch(const std::string& contentDir, std::shared_ptr<const ClipCache> cache)
      : cache_(std::move(cache)) {
    std::error_code ec;
    const fs::path root(contentDir);
    std::vector<std::pair<std::uintmax_t, std::string>> found;
    for (fs::recursive_directory_iterator it(root / "audio", ec), end; !ec && it != end;
         it.increment(ec)) {
      if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
      found.emplace_back(it->file_size(ec), fs::relative(it->path(), root, ec).generic_string());
    }
    // Largest first: the music takes longest, and the effects fill in around it.
    std::sort(found.begin(), found.end(), std::greater<>());
    for (const auto& [size, rel] : found) {
      auto job = std::make_unique<Job>();
      job->rel = rel;
      job->path = (root / rel).string();
      byRel_[rel] = job.get();
      jobs_.push_back(std::move(job));
    }
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    const std::size_t threads = std::min<std::size_t>(jobs_.size(), std::min(4u, cores / 2));
    for (std::size_t t = 0; t < threads; ++t) {
      try {
        threads_.emplace_back([this] { Work(); });
      } catch (const std::system_error&) {
        break;  // the loader makes what no thread did
      }
    }
  }
  ~ClipPrefetch() {
    stop_ = true;
    for (std::thread& t : threads_) t.join();
  }
  ClipPrefetch(const ClipPrefetch&) = delete;
  ClipPrefetch& operator=(const ClipPrefetch&) = delete;

  /// Takes the result for the recipe `rel` (relative to the content folder), writing its log
  /// lines now; false when it was not prefetched or was taken already.
  bool Take(const std::string& rel, std::shared_ptr<const AudioClip>& clip, std::string& error) {
    Job* job = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = byRel_.find(rel);
      if (it == byRel_.end()) return false;
      job = it->second;
      byRel_.erase(it);
    }
    std::call_once(job->once, [&] { Make(*job); });
    clip = std::move(job->clip);
    error = std::move(job->error);
    job->log.WriteOut();
    return true;
  }

 private:
  struct Job {
    std::string rel, path;
    std::once_flag once;
    std::shared_ptr<const AudioClip> clip;
    std::string error;
    DeferredLog log;
  };
  void Make(Job& job) {
    DeferredLog::Capture capture(job.log);
    job.clip = LoadAudioClipFile(job.path, job.rel, job.error, cache_.get());
  }
  void Work() {
    for (std::size_t i = next_++; i < jobs_.size() && !stop_; i = next_++)
      std::call_once(jobs_[i]->once, [&] { Make(*jobs_[i]); });
  }

  std::shared_ptr<const ClipCache> cache_;
  std::vector<std::unique_ptr<Job>> jobs_;  // fixed once the threads start
  std::mutex mutex_;
  std::unordered_map<std::string, Job*> byRel_;  // not taken yet
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

}  // namespace

void InstallAudioLoaders(World& world, const std::string& contentDir, const std::string& cacheDir,
                         bool prefetch) {
  std::shared_ptr<const ClipCache> cache =
      cacheDir.empty() ? nullptr : std::make_shared<ClipCache>(cacheDir);
  // Room for the shipped sounds several times over (about 10 MB), so a few content versions
  // side by side keep their clips; older renders go.
  if (cache) cache->Prune(std::uintmax_t{64} << 20);
  std::shared_ptr<ClipPrefetch> ahead =
      prefetch ? std::make_shared<ClipPrefetch>(contentDir, cache) : nullptr;
  world.assets().SetLoader<AudioClip>(
      [contentDir, cache, ahead](const std::string& name,
                                 std::string& error) -> std::shared_ptr<const AudioClip> {
        std::string rel = name.rfind("audio/", 0) == 0 ? name : "audio/" + name;
        // Asset names stay inside the content folder, whatever a broken file asks for.
        if (name.empty() || rel.find("..") != std::string::npos || name.front() == '/') {
          error = "'" + name + "' is not a sound name inside the content folder";
          return nullptr;
        }
        const fs::path root(contentDir);
        auto load = [&](const std::string& file) {
          std::shared_ptr<const AudioClip> clip;
          if (ahead && ahead->Take(file, clip, error)) return clip;
          return LoadAudioClipFile((root / file).string(), file, error, cache.get());
        };
        // A name the file system cannot even look up (too long, say) is a missing file.
        std::error_code ec;
        if (EndsWith(rel, ".json") || EndsWith(rel, ".wav") || EndsWith(rel, ".ogg")) {
          if (!fs::is_regular_file(root / rel, ec)) {
            error = rel + ": no such file";
            return nullptr;
          }
          return load(rel);
        }
        for (const char* ending : {".json", ".wav", ".ogg"}) {
          const std::string candidate = rel + ending;
          if (fs::is_regular_file(root / candidate, ec)) return load(candidate);
        }
        error = "no sound file " + rel + ".json, .wav or .ogg";
        return nullptr;
      });
}

}  // namespace eng
