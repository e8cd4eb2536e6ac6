// Rendered synth clips kept on disk between runs, so start-up reads samples instead of
// rendering every recipe again.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/clip_stream.h"

namespace eng {

struct SynthRecipe;

/// What a cached clip was made from: a hash of the recipe's text (as parsed, so layout and
/// member order do not matter), the synth's version, the sample rate and the channels. Any
/// change to one of them names another cache file.
struct ClipKey {
  unsigned long long high = 0, low = 0;
  static ClipKey For(const std::string& recipeText, const SynthRecipe& recipe);
  /// 32 hex digits: the file name.
  std::string hex() const;
  bool operator==(const ClipKey&) const = default;
};

/// One folder of "<key>.clip" files: a header (format, rate, channels, length, the key, the
/// mix peak before any scale-down, a checksum of header and samples) and then the 16-bit
/// samples. A file is written whole under a temporary name and then renamed, so a reader never
/// sees half of one; a file that fails any check is logged, deleted and not used. With no
/// folder (or one that cannot be written) clips are simply rendered in memory every run.
class ClipCache {
 public:
  /// `dir` empty: no cache. The folder is made on the first store.
  explicit ClipCache(std::string dir);

  /// The clip stored for `key` and its mix peak, or nullptr when there is none or it is
  /// damaged. `name` is how log lines name the sound.
  std::shared_ptr<AudioClip> Load(const ClipKey& key, const SynthRecipe& recipe,
                                  const std::string& name, float& mixPeak) const;
  /// The same, only the samples.
  std::shared_ptr<AudioClip::Samples> LoadSamples(const ClipKey& key, const SynthRecipe& recipe,
                                                  const std::string& name, float& mixPeak) const;
  /// A stream of the samples stored for `key`, read from the file as they play; the whole
  /// file is checked first. nullptr when there is none, or it is damaged (then it is logged
  /// and deleted, as Load does). The file stays open while the stream lives, so the cache
  /// may delete or replace it meanwhile.
  std::unique_ptr<ClipStream> OpenStream(const ClipKey& key, const SynthRecipe& recipe,
                                         const std::string& name) const;
  /// Reads only the header of the file stored for `key`: false when there is none, or it
  /// was made for something else or is not as long as it says. The samples are neither read
  /// nor checked (LoadSamples does that), so this costs a few bytes of reading.
  bool Peek(const ClipKey& key, const SynthRecipe& recipe, std::size_t& frames,
            float& mixPeak) const;
  /// Stores the clip; false when it could not be written (logged once per cache). Safe to call
  /// from several threads at once.
  bool Store(const ClipKey& key, const AudioClip& clip, float mixPeak) const;

  /// Keeps the folder within `maxBytes`: the files used longest ago go first (reading a clip
  /// counts as a use), and so do temporary files a killed run left behind. Every change to a
  /// recipe names a new file, so without this the folder would only grow. Returns how many
  /// files went.
  std::size_t Prune(std::uintmax_t maxBytes) const;

  const std::string& dir() const { return dir_; }
  std::string PathFor(const ClipKey& key) const;

 private:
  /// Marks the file as just used, for Prune.
  static void Touch(const std::string& path);
  /// Logs that the file stored as `name` is damaged by `problem`, and deletes it.
  static void Discard(const std::string& path, const std::string& name, const char* problem);

  std::string dir_;
  mutable std::atomic<bool> warnedWrite_{false};
};

}  // namespace eng
