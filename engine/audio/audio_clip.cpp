// PCM clips held in memory or read back on demand, and their level measures.
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace eng {

namespace {

// Serves a clip's samples either from a vector held for the clip's whole life or from a reader run
// on demand, whose result is remembered only through a weak pointer. Acquire hides the difference,
// and the level measures go through it, so measuring an on-demand clip may read it back.
int ValidRate(int sampleRate) {
  return sampleRate > 0 ? sampleRate : 44100;
}

int ValidChannels(int channels) {
  return channels == 2 ? 2 : 1;
}

}  // namespace

AudioClip::AudioClip(Samples samples, int sampleRate, int channels)
    : sampleRate_(ValidRate(sampleRate)), channels_(ValidChannels(channels)) {
  // A stray half frame would make frames() and the device data disagree.
  samples.resize(samples.size() - samples.size() % static_cast<std::size_t>(channels_));
  frames_ = samples.size() / static_cast<std::size_t>(channels_);
  held_ = std::make_shared<const Samples>(std::move(samples));
}

AudioClip::AudioClip(std::size_t frames, int sampleRate, int channels, Reader read,
                     StreamOpener open)
    : read_(std::move(read)),
      open_(std::move(open)),
      frames_(frames),
      sampleRate_(ValidRate(sampleRate)),
      channels_(ValidChannels(channels)) {}

std::shared_ptr<const AudioClip::Samples> AudioClip::Acquire() const {
  if (held_) return held_;
  // The lock stays held during the read, so a second thread asking meanwhile waits and shares the
  // first one's samples instead of reading again.
  std::lock_guard<std::mutex> lock(mutex_);
  if (auto s = shared_.lock()) return s;
  std::shared_ptr<const Samples> s = read_();
  // What comes back must fit the length every player was told.
  if (s && s->size() != frames_ * static_cast<std::size_t>(channels_)) s = nullptr;
  // A failed read leaves this empty, so the next call tries again.
  shared_ = s;
  return s;
}

std::unique_ptr<ClipStream> AudioClip::OpenStream() const {
  return open_ ? open_() : nullptr;
}

bool AudioClip::samplesInMemory() const {
  if (held_) return true;
  std::lock_guard<std::mutex> lock(mutex_);
  return !shared_.expired();
}

const AudioClip::Samples& AudioClip::samples() const {
  // Static, so the returned reference stays valid after the call.
  static const Samples kNone;
  return held_ ? *held_ : kNone;
}

float AudioClip::peak() const {
  const std::shared_ptr<const Samples> s = Acquire();
  if (!s) return 0;
  int best = 0;
  // Widened to int first because -32768 has no positive 16-bit counterpart; it counts as 32768 and
  // gives a peak of exactly 1.
  for (std::int16_t v : *s) best = std::max(best, std::abs(static_cast<int>(v)));
  return static_cast<float>(best) / 32768.0f;
}

float AudioClip::rms() const {
  const std::shared_ptr<const Samples> s = Acquire();
  if (!s || s->empty()) return 0;
  double sum = 0;
  for (std::int16_t v : *s) sum += static_cast<double>(v) * v;
  return static_cast<float>(std::sqrt(sum / static_cast<double>(s->size())) / 32768.0);
}

}  // namespace eng
