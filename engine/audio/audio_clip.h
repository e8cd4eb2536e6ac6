// A sound as 16-bit PCM: what sources play and backends turn into device data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/clip_stream.h"

namespace eng {

/// Interleaved signed 16-bit samples at a fixed rate, mono or stereo. Immutable once made, so
/// one clip can be shared by every source and backend that plays it.
///
/// Most clips hold their samples for their whole life. A long one (music) may instead be made
/// on demand: it knows its length, and its samples are read back (from the sound cache) when
/// something plays it and let go when the last player does, so a track that is not playing
/// costs no memory. Such a clip may also open a stream of its samples, so a backend can play a
/// loop of it a block at a time and a playing track costs no memory either.
class AudioClip {
 public:
  using Samples = std::vector<std::int16_t>;
  /// Brings an on-demand clip's samples back: frames x channels values, or nullptr when they
  /// cannot be had (the reader logs why). Called on the thread that asks, one call at a time.
  using Reader = std::function<std::shared_ptr<const Samples>()>;
  /// Opens a stream of an on-demand clip's samples from its start, or nullptr (logged) when
  /// they cannot be read that way.
  using StreamOpener = std::function<std::unique_ptr<ClipStream>()>;

  /// `samples` holds frames x channels values, channel after channel within each frame.
  /// `channels` is 1 or 2; `sampleRate` in Hz (e.g. 44100).
  AudioClip(Samples samples, int sampleRate, int channels);
  /// A clip of `frames` frames whose samples `read` brings back while something holds them,
  /// and, with `open`, can be streamed.
  AudioClip(std::size_t frames, int sampleRate, int channels, Reader read, StreamOpener open = {});

  int sampleRate() const { return sampleRate_; }
  int channels() const { return channels_; }
  /// True for a clip whose samples are in memory only while held (see Acquire).
  bool onDemand() const { return static_cast<bool>(read_); }
  /// The samples, shared: for an on-demand clip they are read back unless someone holds them
  /// already, and stay in memory only as long as a returned pointer lives, so hold it for as
  /// long as they are played. nullptr when an on-demand clip's samples cannot be read back.
  std::shared_ptr<const Samples> Acquire() const;
  /// A stream of the samples from their start; nullptr when the clip has no stream opener
  /// or it fails.
  std::unique_ptr<ClipStream> OpenStream() const;
  bool streamable() const { return static_cast<bool>(open_); }
  /// True while the samples are in memory (always, for a clip that is not on demand).
  bool samplesInMemory() const;
  /// The samples of a clip that holds them; empty for an on-demand clip (use Acquire).
  const Samples& samples() const;
  /// Number of sample frames (one value per channel each).
  std::size_t frames() const { return frames_; }
  /// Length in seconds.
  double duration() const { return static_cast<double>(frames()) / sampleRate_; }
  /// Largest absolute sample, as a fraction of full scale [0, 1].
  float peak() const;
  /// Root-mean-square level over all samples, as a fraction of full scale [0, 1].
  float rms() const;

 private:
  std::shared_ptr<const Samples> held_;  // a clip that is not on demand
  Reader read_;
  StreamOpener open_;
  mutable std::mutex mutex_;
  mutable std::weak_ptr<const Samples> shared_;  // an on-demand clip's samples while held
  std::size_t frames_ = 0;
  int sampleRate_;
  int channels_;
};

}  // namespace eng
