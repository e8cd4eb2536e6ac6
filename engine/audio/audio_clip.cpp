// Level measures of a PCM clip.
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace eng {

AudioClip::AudioClip(std::vector<std::int16_t> samples, int sampleRate, int channels)
    : samples_(std::move(samples)),
      sampleRate_(sampleRate > 0 ? sampleRate : 44100),
      channels_(channels == 2 ? 2 : 1) {
  // A stray half frame would make frames() and the device data disagree.
  samples_.resize(samples_.size() - samples_.size() % static_cast<std::size_t>(channels_));
}

float AudioClip::peak() const {
  int best = 0;
  for (std::int16_t s : samples_) best = std::max(best, std::abs(static_cast<int>(s)));
  return static_cast<float>(best) / 32768.0f;
}

float AudioClip::rms() const {
  if (samples_.empty()) return 0;
  double sum = 0;
  for (std::int16_t s : samples_) sum += static_cast<double>(s) * s;
  return static_cast<float>(std::sqrt(sum / static_cast<double>(samples_.size())) / 32768.0);
}

}  // namespace eng
