// A sound held in memory as 16-bit PCM: what sources play and backends turn into device data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

/// Interleaved signed 16-bit samples at a fixed rate, mono or stereo. Immutable once made, so
/// one clip can be shared by every source and backend that plays it.
class AudioClip {
 public:
  /// `samples` holds frames x channels values, channel after channel within each frame.
  /// `channels` is 1 or 2; `sampleRate` in Hz (e.g. 44100).
  AudioClip(std::vector<std::int16_t> samples, int sampleRate, int channels);

  int sampleRate() const { return sampleRate_; }
  int channels() const { return channels_; }
  const std::vector<std::int16_t>& samples() const { return samples_; }
  /// Number of sample frames (one value per channel each).
  std::size_t frames() const { return samples_.size() / static_cast<std::size_t>(channels_); }
  /// Length in seconds.
  double duration() const { return static_cast<double>(frames()) / sampleRate_; }
  /// Largest absolute sample, as a fraction of full scale [0, 1].
  float peak() const;
  /// Root-mean-square level over all samples, as a fraction of full scale [0, 1].
  float rms() const;

 private:
  std::vector<std::int16_t> samples_;
  int sampleRate_;
  int channels_;
};

}  // namespace eng
