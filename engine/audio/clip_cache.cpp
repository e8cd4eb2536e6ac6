// The on-disk cache of rendered clips: file layout, checks on read, atomic writes.
#include "engine/audio/clip_cache.h"

#include <unistd.h>
#include <xxhash.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "engine/audio/deferred_log.h"
#include "engine/audio/synth.h"
#include "engine/core/log.h"

namespace eng {

namespace {

namespace fs = std::filesystem;

// Maps a recipe to a 128-bit key, the key to a path, and loads, streams, stores and prunes the
// files there. Readers check the header against key and recipe first; LoadSamples and OpenStream
// then check a checksum over all samples, while Peek stops at the header. Those two delete a file
// that fails, so the next lookup is a plain miss and the clip can be stored anew. Successful reads
// refresh the file's modification time, the order in which Prune keeps files. Header is the layout
// shared by Store, the readers and the stream's rewind offset, so they change together.
constexpr char kMagic[8] = {'S', 'K', 'Y', 'C', 'L', 'I', 'P', '\n'};
// HeaderProblem turns away any other number. Raise it with every change to Header or to how
// samples are laid out, or old files would be read under the new layout.
constexpr std::uint32_t kFormat = 1;

// Written as it lies in memory: the cache is this machine's own, never shipped.
struct Header {
  char magic[8];
  std::uint32_t format;
  std::uint32_t sampleRate;
  std::uint32_t channels;
  float mixPeak;
  std::uint64_t samples;  // values, frames x channels
  std::uint64_t keyHigh;
  std::uint64_t keyLow;
  std::uint64_t checksum;  // of this header (checksum 0) and the samples
};
// 8 + 4 x 4 + 4 x 8 = 56, so there is no padding. Padding would be hashed and written too, with
// bytes no field sets.
static_assert(sizeof(Header) == 56);

// The checksum of a file, added up as its samples come: it starts with the header (its
// checksum field counted as 0).
class Checksummer {
 public:
  // Takes the header by value: zeroing the checksum here leaves the caller's copy whole, so a
  // reader can still compare the sum with the stored one.
  explicit Checksummer(Header h) : state_(XXH3_createState()) {
    h.checksum = 0;
    XXH3_64bits_reset(state_);
    Add(&h, sizeof h);
  }
  ~Checksummer() { XXH3_freeState(state_); }
  // A copy would free the same hash state twice.
  Checksummer(const Checksummer&) = delete;
  Checksummer& operator=(const Checksummer&) = delete;
  // Bytes split over several calls give the same sum as one call, so OpenStream can check in
  // blocks what Store hashed in one piece.
  void Add(const void* bytes, std::size_t count) { XXH3_64bits_update(state_, bytes, count); }
  std::uint64_t Sum() const { return XXH3_64bits_digest(state_); }

 private:
  XXH3_state_t* state_;
};

std::uint64_t Checksum(const Header& h, const std::int16_t* samples, std::size_t count) {
  Checksummer sum(h);
  sum.Add(samples, count * sizeof(std::int16_t));
  return sum.Sum();
}

// Distinct temporary names for every write of this process; the pid parts processes.
std::atomic<unsigned> gTempCounter{0};

}  // namespace

ClipKey ClipKey::For(const std::string& recipeText, const SynthRecipe& recipe) {
  // The newline ends the numbers before the recipe's text starts, as in "rate 44100 channels 2",
  // so the two cannot run together.
  const std::string what = "synth " + std::to_string(Synth::kVersion) + " rate " +
                           std::to_string(recipe.sampleRate) + " channels " +
                           std::to_string(recipe.channels) + "\n" + recipeText;
  const XXH128_hash_t h = XXH3_128bits(what.data(), what.size());
  return {h.high64, h.low64};
}

std::string ClipKey::hex() const {
  // 32 digits and the terminator. Without the padding to 16 digits a half, the halves 1 and 23
  // would give the same name as 12 and 3.
  char text[33];
  std::snprintf(text, sizeof text, "%016llx%016llx", high, low);
  return text;
}

ClipCache::ClipCache(std::string dir) : dir_(std::move(dir)) {}

std::string ClipCache::PathFor(const ClipKey& key) const {
  return (fs::path(dir_) / (key.hex() + ".clip")).string();
}

namespace {

// What is wrong with the header of a file of `size` bytes, or nullptr.
const char* HeaderProblem(const Header& h, std::uintmax_t size, const ClipKey& key,
                          const SynthRecipe& recipe) {
  if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.format != kFormat)
    return "not a clip file of this version";
  if (h.keyHigh != key.high || h.keyLow != key.low ||
      h.sampleRate != static_cast<std::uint32_t>(recipe.sampleRate) ||
      h.channels != static_cast<std::uint32_t>(recipe.channels))
    return "made for another recipe";
  // Zero channels is tested first because the modulo would divide by it. A stereo clip of 1000
  // frames has 2000 samples and must be exactly 56 + 4000 = 4056 bytes long.
  if (h.channels == 0 || h.samples % h.channels != 0 ||
      size != sizeof h + h.samples * sizeof(std::int16_t))
    return "its length does not match its header";
  return nullptr;
}

}  // namespace

// Unlike LoadSamples, this neither logs nor deletes a file that fails; frames and mixPeak are then
// left as they were.
bool ClipCache::Peek(const ClipKey& key, const SynthRecipe& recipe, std::size_t& frames,
                     float& mixPeak) const {
  if (dir_.empty()) return false;
  const std::string path = PathFor(key);
  std::ifstream in(path, std::ios::binary);
  Header h{};
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (!in || ec || size < sizeof h || !in.read(reinterpret_cast<char*>(&h), sizeof h) ||
      HeaderProblem(h, size, key, recipe))
    return false;
  frames = static_cast<std::size_t>(h.samples / h.channels);
  mixPeak = h.mixPeak;
  // A peek counts as a use too, so Prune sees the file as recent even if its samples are never
  // loaded.
  Touch(path);
  return true;
}

std::shared_ptr<AudioClip> ClipCache::Load(const ClipKey& key, const SynthRecipe& recipe,
                                           const std::string& name, float& mixPeak) const {
  std::shared_ptr<AudioClip::Samples> samples = LoadSamples(key, recipe, name, mixPeak);
  if (!samples) return nullptr;
  // The samples are moved, not copied: this function holds the only pointer to them.
  return std::make_shared<AudioClip>(std::move(*samples), recipe.sampleRate, recipe.channels);
}

std::shared_ptr<AudioClip::Samples> ClipCache::LoadSamples(const ClipKey& key,
                                                           const SynthRecipe& recipe,
                                                           const std::string& name,
                                                           float& mixPeak) const {
  if (dir_.empty()) return nullptr;
  const std::string path = PathFor(key);
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;  // not rendered yet

  const char* problem = nullptr;
  Header h{};
  auto samples = std::make_shared<AudioClip::Samples>();
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec || size < sizeof h || !in.read(reinterpret_cast<char*>(&h), sizeof h)) {
    problem = "shorter than its header";
  } else if ((problem = HeaderProblem(h, size, key, recipe))) {
  } else {
    samples->resize(static_cast<std::size_t>(h.samples));
    if (!in.read(reinterpret_cast<char*>(samples->data()),
                 static_cast<std::streamsize>(samples->size() * sizeof(std::int16_t))))
      problem = "cannot be read";
    else if (Checksum(h, samples->data(), samples->size()) != h.checksum)
      problem = "its checksum does not match";
  }
  in.close();
  if (problem) {
    Discard(path, name, problem);
    return nullptr;
  }
  // Set only once every check has passed; on a miss or a damaged file the caller's value stays.
  mixPeak = h.mixPeak;
  Touch(path);
  return samples;
}

void ClipCache::Discard(const std::string& path, const std::string& name, const char* problem) {
  DeferredLog::Write(LogLevel::Warning, "audio cache: " + path + " (" + name + ") is damaged: " +
                                            problem + "; deleted, rendering the sound again");
  // A failed removal is ignored: the file stays and is found damaged again at the next load.
  std::error_code ec;
  fs::remove(path, ec);
}

namespace {

// A cached clip played from its file: blocks are read as the device asks for them.
class FileClipStream : public ClipStream {
 public:
  // Takes over the file, which must stand just past the header. values must not be 0, or Read
  // would rewind for ever without filling anything.
  FileClipStream(std::FILE* file, std::uint64_t values, std::uint32_t channels)
      : file_(file), values_(values), channels_(channels) {}
  ~FileClipStream() override { std::fclose(file_); }
  FileClipStream(const FileClipStream&) = delete;
  FileClipStream& operator=(const FileClipStream&) = delete;

  // One call may wrap more than once. With 3 stereo frames stored (6 values) and 4 asked for from
  // the start, it reads 6 values, seeks back, reads 2 more and leaves at_ at 2.
  bool Read(std::int16_t* out, std::size_t frames) override {
    std::size_t want = frames * channels_;
    while (want > 0 && !failed_) {
      if (at_ == values_) {
        // Round again, from the first sample.
        if (std::fseek(file_, sizeof(Header), SEEK_SET) != 0) break;
        at_ = 0;
      }
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(want, values_ - at_));
      if (std::fread(out, sizeof(std::int16_t), n, file_) != n) break;
      out += n;
      want -= n;
      at_ += n;
    }
    if (want == 0) return true;
    // Failure is final: later calls skip the loop and give silence. out and want move only after a
    // full read, so a partly read piece is zeroed as well.
    failed_ = true;
    std::memset(out, 0, want * sizeof(std::int16_t));
    return false;
  }

 private:
  std::FILE* file_;
  std::uint64_t values_;
  std::uint32_t channels_;
  std::uint64_t at_ = 0;
  bool failed_ = false;
};

}  // namespace

std::unique_ptr<ClipStream> ClipCache::OpenStream(const ClipKey& key, const SynthRecipe& recipe,
                                                  const std::string& name) const {
  if (dir_.empty()) return nullptr;
  const std::string path = PathFor(key);
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return nullptr;  // not rendered yet, or gone since
  const char* problem = nullptr;
  Header h{};
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec || size < sizeof h || std::fread(&h, sizeof h, 1, file) != 1) {
    problem = "shorter than its header";
  } else if ((problem = HeaderProblem(h, size, key, recipe))) {
  } else if (h.samples == 0) {
    problem = "it holds no samples";
  } else {
    // The whole file is checked once, a block at a time, before any of it plays.
    Checksummer sum(h);
    // 150000 bytes of samples are hashed as 65536, 65536 and 18928, so a long track never needs
    // its full size in memory.
    std::vector<char> block(std::size_t{64} << 10);
    std::uint64_t left = h.samples * sizeof(std::int16_t);
    while (left > 0) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size()));
      if (std::fread(block.data(), 1, n, file) != n) break;
      sum.Add(block.data(), n);
      left -= n;
    }
    if (left > 0)
      problem = "cannot be read";
    else if (sum.Sum() != h.checksum)
      problem = "its checksum does not match";
    else if (std::fseek(file, sizeof h, SEEK_SET) != 0)
      problem = "cannot be read";
  }
  if (problem) {
    // No stream owns the file yet on this path, so it is closed by hand.
    std::fclose(file);
    Discard(path, name, problem);
    return nullptr;
  }
  Touch(path);
  // The handle that was checked is the one that plays, and the stream closes it.
  return std::make_unique<FileClipStream>(file, h.samples, h.channels);
}

void ClipCache::Touch(const std::string& path) {
  // Errors are dropped: a file that cannot be touched only looks older to Prune.
  std::error_code ec;
  fs::last_write_time(path, fs::file_time_type::clock::now(), ec);
}

std::size_t ClipCache::Prune(std::uintmax_t maxBytes) const {
  if (dir_.empty()) return 0;
  struct File {
    fs::path path;
    fs::file_time_type used;
    std::uintmax_t bytes;
  };
  std::vector<File> clips;
  std::vector<fs::path> leftovers;
  std::error_code ec;
  const auto now = fs::file_time_type::clock::now();
  // A successful increment clears ec, so an error on one entry skips just that entry. A folder
  // that cannot be opened ends the scan at once, and nothing is removed.
  for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const fs::path& p = it->path();
    const auto used = fs::last_write_time(p, ec);
    if (ec) continue;
    const std::string name = p.filename().string();
    // Matches the names Store writes, such as "<key>.clip.tmp812-0", whose extension is not
    // ".clip". Files of other names are left alone.
    if (name.find(".clip.tmp") != std::string::npos) {
      // A store still writing is seconds old; one a killed run left stays forever.
      if (now - used > std::chrono::hours(1)) leftovers.push_back(p);
    } else if (p.extension() == ".clip") {
      clips.push_back({p, used, it->file_size(ec)});
    }
  }
  std::sort(clips.begin(), clips.end(),
            [](const File& a, const File& b) { return a.used > b.used; });
  std::uintmax_t kept = 0;
  for (const File& f : clips) {
    // A file that does not fit is passed over, and older, smaller ones may still stay: with a
    // limit of 100 and sizes 60, 50, 30 from newest to oldest, 60 and 30 are kept.
    if (kept + f.bytes <= maxBytes) {
      kept += f.bytes;
      continue;
    }
    leftovers.push_back(f.path);
  }
  std::size_t removed = 0;
  for (const fs::path& p : leftovers)
    if (fs::remove(p, ec)) ++removed;
  if (removed)
    DeferredLog::Write(LogLevel::Info, "audio cache: removed " + std::to_string(removed) +
                                           " file(s) unused the longest, keeping " +
                                           std::to_string(kept >> 20) + " MB in " + dir_);
  return removed;
}

bool ClipCache::Store(const ClipKey& key, const AudioClip& clip, float mixPeak) const {
  if (dir_.empty()) return false;
  auto fail = [&](const std::string& why) {
    // exchange returns the old value, so of several threads failing together just one logs.
    if (!warnedWrite_.exchange(true))
      DeferredLog::Write(LogLevel::Info, "audio cache: cannot write in " + dir_ + " (" + why +
                                             "); sounds are rendered at every start");
    return false;
  };
  std::error_code ec;
  fs::create_directories(dir_, ec);
  if (ec) return fail(ec.message());

  const std::shared_ptr<const AudioClip::Samples> samples = clip.Acquire();
  if (!samples) return false;
  Header h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.format = kFormat;
  h.sampleRate = static_cast<std::uint32_t>(clip.sampleRate());
  h.channels = static_cast<std::uint32_t>(clip.channels());
  h.mixPeak = mixPeak;
  h.samples = samples->size();
  h.keyHigh = key.high;
  h.keyLow = key.low;
  // Must come after all other fields are set, since the sum covers them.
  h.checksum = Checksum(h, samples->data(), samples->size());

  const std::string path = PathFor(key);
  // In the same folder as the final file, so the rename stays within one file system.
  const std::string temp =
      path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(gTempCounter.fetch_add(1));
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
    out.write(reinterpret_cast<const char*>(samples->data()),
              static_cast<std::streamsize>(samples->size() * sizeof(std::int16_t)));
    // Closing flushes what is still buffered, so a full disk may show only now; the stream is
    // tested afterwards.
    out.close();
    if (!out) {
      fs::remove(temp, ec);
      return fail("writing " + temp + " failed");
    }
  }
  // Replaces a file already there, so when two threads store the same key the later rename wins.
  fs::rename(temp, path, ec);
  if (ec) {
    // Copied first, because the removal below overwrites ec.
    const std::string why = ec.message();
    fs::remove(temp, ec);
    return fail(why);
  }
  return true;
}

}  // namespace eng
