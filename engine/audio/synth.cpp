// Oscillators, envelopes, filters and the mix behind synth recipes.
#include "engine/audio/synth.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/audio/deferred_log.h"
#include "engine/core/log.h"

namespace eng {

namespace {

constexpr double kTwoPi = 6.283185307179586;
// Above this the mix is scaled back to kSafePeak: a clipped square edge is a loud click.
constexpr float kPeakLimit = 0.98f;
constexpr float kSafePeak = 0.95f;

constexpr std::size_t kControlStep = 16;

// Clips are mixed a part of this many seconds at a time, each part in a buffer of its own, so
// a long clip (the music) never has all of its mix in floats at once, and parts are shared
// out among up to kMaxThreads threads; a short effect is one part on one thread.
constexpr std::size_t kSecondsPerPart = 1;
constexpr std::size_t kMaxThreads = 8;

// sin(2 pi x) from a table: the sine is most of a render's time otherwise.
double SineAt(double x) {
  constexpr int kSize = 4096;
  static const std::vector<double> table = [] {
    std::vector<double> t(kSize + 1);
    for (int i = 0; i <= kSize; ++i) t[i] = std::sin(kTwoPi * i / kSize);
    return t;
  }();
  x -= std::floor(x);
  const double pos = x * kSize;
  const int i = static_cast<int>(pos);
  const double frac = pos - i;
  return table[i] + (table[i + 1] - table[i]) * frac;
}

// One sounding note: a voice at a pitch, from a moment, held for a time.
struct Event {
  const SynthVoice* voice;
  double start;  // seconds
  double hold;   // seconds before the release
  double freq;   // Hz (0: white noise)
  double gain;
  double pan;
};

// Level during the hold, t seconds after the note began.
double HeldLevel(const SynthEnvelope& e, double t) {
  if (t < e.attack) return t / e.attack;
  t -= e.attack;
  if (t < e.decay) return 1 - (1 - e.sustain) * t / e.decay;
  return e.sustain;
}

// Removes most of the aliasing of a hard edge at phase 0 (PolyBLEP), so square and saw
// voices sound clean rather than buzzy at high pitches.
double Blep(double phase, double dt) {
  if (dt <= 0) return 0;
  if (phase < dt) {
    const double x = phase / dt;
    return x + x - x * x - 1;
  }
  if (phase > 1 - dt) {
    const double x = (phase - 1) / dt;
    return x * x + x + x + 1;
  }
  return 0;
}

struct Xorshift {
  std::uint32_t state;
  double Next() {  // in [-1, 1]
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state / 2147483647.5 - 1.0;
  }
};

// The frames [from, to) of the mix that one part of a render writes.
struct Part {
  std::size_t from, to;
  bool Holds(std::size_t begin, std::size_t end) const { return begin < to && end > from; }
};

// Mixes the event into the frames of `part` of a clip of `frames` frames; `mix` holds the
// part's frames only (its first value is frame part.from). The event is still worked out from
// its start, so every part hears the same oscillator, filter and noise states, and the mix is
// the same however it is cut into parts.
void RenderEvent(const Event& ev, std::uint32_t seed, int rate, int channels, bool loop,
                 std::size_t frames, float* mix, Part part) {
  const SynthVoice& v = *ev.voice;
  if (frames == 0) return;
  const double release = v.envelope.release;
  const std::size_t count = static_cast<std::size_t>(std::ceil((ev.hold + release) * rate));
  std::size_t first = static_cast<std::size_t>(std::llround(ev.start * rate));
  if (!loop && first >= frames) return;
  if (loop) first %= frames;
  const std::size_t end = first + count;  // past the clip's end when a loop's tail wraps
  const bool wraps = loop && end > frames;
  if (!part.Holds(first, end) && !(wraps && (count >= frames || part.Holds(0, end - frames))))
    return;
  const std::size_t stopAt = wraps ? end : std::min(end, part.to);  // nothing of ours after it
  const double secondsPerSample = 1.0 / rate;

  const double f0 = ev.freq;
  double f1 = f0;
  if (v.freqEnd > 0)
    f1 = v.freqEnd;
  else if (v.bend != 0)
    f1 = f0 * std::pow(2.0, v.bend / 12);
  const bool sweeps = f0 > 0 && f1 != f0;
  const double sweepTime = v.sweepTime > 0 ? v.sweepTime : std::max(ev.hold, 1e-3);
  const double logRatio = sweeps ? std::log(f1 / f0) : 0;
  const double heldEnd = HeldLevel(v.envelope, ev.hold);
  const double lpA = v.lowpass > 0 ? 1 - std::exp(-kTwoPi * v.lowpass / rate) : 1;
  const double hpA = v.highpass > 0 ? 1 - std::exp(-kTwoPi * v.highpass / rate) : 0;
  const double gain = ev.gain * v.volume;
  const double pan = std::clamp(ev.pan, -1.0, 1.0);
  const double left = channels == 2 ? std::min(1.0, 1 - pan) : 1;
  const double right = std::min(1.0, 1 + pan);

  const bool vibrato = v.vibratoDepth > 0 && v.vibratoRate > 0;
  double phase = 0, lp1 = 0, lp2 = 0, hp = 0;
  Xorshift noise{seed ? seed : 0x9e3779b9u};
  double noiseValue = noise.Next(), noisePhase = 0;

  double f = f0, dt = f0 / rate;
  for (std::size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) * secondsPerSample;
    double level;
    if (t < ev.hold) {
      level = HeldLevel(v.envelope, t);
    } else {
      const double x = release > 0 ? (t - ev.hold) / release : 1;
      if (x >= 1) break;
      level = heldEnd * (1 - x) * (1 - x);  // falls fast, then fades: no abrupt end
    }

    // Pitch moves slowly next to the samples; working it out every few samples is inaudible
    // and keeps a music loop's render short.
    if (i % kControlStep == 0 && (sweeps || vibrato)) {
      f = f0;
      if (sweeps) {
        const double u = std::min(1.0, t / sweepTime);
        f = v.linearSweep ? f0 + (f1 - f0) * u : f0 * std::exp(logRatio * u);
      }
      if (vibrato) f *= std::exp2(v.vibratoDepth * SineAt(v.vibratoRate * t) / 12);
      dt = f / rate;
    }

    double s = 0;
    switch (v.wave) {
      case SynthWave::Sine:
        s = SineAt(phase);
        break;
      case SynthWave::Square: {
        // The pulse is shifted by its mean (2 duty - 1) so that a narrow pulse carries no
        // offset: an offset gives lopsided peaks and a thump where each note starts and stops.
        s = (phase < v.duty ? 1 : -1) - (2 * v.duty - 1);
        s += Blep(phase, dt);
        double down = phase - v.duty;
        if (down < 0) down += 1;
        s -= Blep(down, dt);
        break;
      }
      case SynthWave::Saw:
        s = 2 * phase - 1 - Blep(phase, dt);
        break;
      case SynthWave::Triangle:
        s = 4 * std::abs(phase - 0.5) - 1;
        break;
      case SynthWave::Noise:
        if (f <= 0) {
          noiseValue = noise.Next();
        } else {
          noisePhase += dt;
          if (noisePhase >= 1) {
            noisePhase -= std::floor(noisePhase);
            noiseValue = noise.Next();
          }
        }
        s = noiseValue;
        break;
    }
    phase += dt;
    if (phase >= 1) phase -= std::floor(phase);

    if (v.lowpass > 0) {
      lp1 += lpA * (s - lp1);
      lp2 += lpA * (lp1 - lp2);
      s = lp2;
    }
    if (v.highpass > 0) {
      hp += hpA * (s - hp);
      s -= hp;
    }

    const float out = static_cast<float>(s * level * gain);
    std::size_t frame = first + i;
    if (frame >= stopAt) break;
    if (frame >= frames) {
      if (!loop) break;
      // A loop plays end to end: what rings past the end sounds over the next pass, however
      // many passes a long tail lasts, so the end flows into the start with no seam.
      frame %= frames;
    }
    if (frame < part.from || frame >= part.to) continue;
    frame -= part.from;
    if (channels == 2) {
      mix[frame * 2] += static_cast<float>(out * left);
      mix[frame * 2 + 1] += static_cast<float>(out * right);
    } else {
      mix[frame] += out;
    }
  }
}

}  // namespace

void Synth::ReportScaleDown(const std::string& file, float mixPeak) {
  if (mixPeak <= kPeakLimit) return;
  std::ostringstream msg;
  msg << file << ": the mix peaks at " << mixPeak << " of full scale; scaled down by "
      << kSafePeak / mixPeak << " to keep it from clipping (lower \"volume\")";
  DeferredLog::Write(LogLevel::Warning, msg.str());
}

namespace {

// Every note the recipe sounds, voices first, then each track's steps in order.
std::vector<Event> EventsOf(const SynthRecipe& r) {
  std::vector<Event> events;
  for (const SynthVoice& v : r.voices) events.push_back({&v, v.start, v.length, v.freq, 1, v.pan});
  const double secondsPerBeat = r.tempo > 0 ? 60.0 / r.tempo : 0;
  for (const SynthTrack& t : r.tracks) {
    for (const SynthStep& s : t.steps) {
      const double at = s.beat * secondsPerBeat;
      for (double pitch : s.pitches)
        for (const SynthVoice& v : t.instrument) {
          const double f = pitch * std::pow(2.0, (v.transpose + v.detune / 100) / 12);
          events.push_back({&v, at, s.beats * secondsPerBeat * t.gate, f, t.volume, t.pan + v.pan});
        }
      for (int k : s.kitSounds)
        for (const SynthVoice& v : t.kit[static_cast<std::size_t>(k)])
          events.push_back({&v, at, v.length, v.freq, t.volume, t.pan + v.pan});
    }
  }
  return events;
}

// A loop lasts its beats; other clips their duration, else until their last note has rung out.
std::size_t FramesOf(const SynthRecipe& r, const std::vector<Event>& events) {
  const double secondsPerBeat = r.tempo > 0 ? 60.0 / r.tempo : 0;
  double seconds = r.duration;
  if (r.loop) {
    seconds = r.beats * secondsPerBeat;
  } else if (seconds <= 0) {
    for (const Event& e : events)
      seconds = std::max(seconds, e.start + e.hold + e.voice->envelope.release);
  }
  return std::max<std::size_t>(1, static_cast<std::size_t>(std::llround(seconds * r.sampleRate)));
}

}  // namespace

std::size_t Synth::Frames(const SynthRecipe& recipe) {
  return FramesOf(recipe, EventsOf(recipe));
}

std::shared_ptr<AudioClip> Synth::Render(const SynthRecipe& r, const std::string& file,
                                         float* mixPeak, unsigned threads) {
  const std::vector<Event> events = EventsOf(r);
  const std::size_t frames = FramesOf(r, events);
  const std::size_t channels = static_cast<std::size_t>(r.channels);
  std::vector<std::int16_t> pcm(frames * channels);

  const std::size_t partFrames = kSecondsPerPart * static_cast<std::size_t>(r.sampleRate);
  const std::size_t parts = (frames + partFrames - 1) / partFrames;
  // Mixes one part into `mix`, at the volume and then `scale` (1: none), and writes its
  // samples; returns the part's peak at the volume, before the scale.
  auto renderPart = [&](std::size_t index, float scale, std::vector<float>& mix) {
    const Part part{index * partFrames, std::min(frames, (index + 1) * partFrames)};
    mix.assign((part.to - part.from) * channels, 0.0f);
    for (std::size_t i = 0; i < events.size(); ++i) {
      // Each note draws its own noise, so noisy hits differ from one another yet repeat per run.
      const std::uint32_t seed = r.seed * 2654435761u + static_cast<std::uint32_t>(i) * 40503u + 1;
      RenderEvent(events[i], seed, r.sampleRate, r.channels, r.loop, frames, mix.data(), part);
    }
    float peak = 0;
    std::int16_t* out = pcm.data() + part.from * channels;
    for (std::size_t i = 0; i < mix.size(); ++i) {
      float s = mix[i] * static_cast<float>(r.volume);
      peak = std::max(peak, std::abs(s));
      if (scale != 1) s *= scale;
      out[i] = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
    }
    return peak;
  };
  // Parts go to whichever thread is free. Each frame still sums its notes in the same order,
  // so the samples do not depend on the cut or the threads.
  auto renderAll = [&](float scale) {
    const std::size_t cores =
        threads > 0 ? threads : std::max(1u, std::thread::hardware_concurrency());
    const std::size_t workers = std::clamp<std::size_t>(parts, 1, std::min(cores, kMaxThreads));
    std::atomic<std::size_t> next{0};
    std::vector<float> peaks(workers, 0.0f);
    auto work = [&](std::size_t w) {
      std::vector<float> mix;
      for (std::size_t p = next++; p < parts; p = next++)
        peaks[w] = std::max(peaks[w], renderPart(p, scale, mix));
    };
    std::vector<std::thread> helpers;
    for (std::size_t w = 1; w < workers; ++w) {
      try {
        helpers.emplace_back(work, w);
      } catch (const std::system_error&) {
        break;  // no thread to be had: the others share its parts
      }
    }
    work(0);
    for (std::thread& t : helpers) t.join();
    return *std::max_element(peaks.begin(), peaks.end());
  };

  const float peak = renderAll(1);
  if (mixPeak) *mixPeak = peak;
  if (peak > kPeakLimit) {
    // Rare (the recipe is too loud, and is told so): the mix again, scaled down.
    renderAll(kSafePeak / peak);
    ReportScaleDown(file, peak);
  }
  return std::make_shared<AudioClip>(std::move(pcm), r.sampleRate, r.channels);
}

std::shared_ptr<AudioClip> Synth::FromJson(const nlohmann::json& json, const std::string& file,
                                           std::string& error) {
  SynthRecipe recipe;
  if (!SynthRecipe::Parse(json, file, recipe, error)) return nullptr;
  return Render(recipe, file);
}

}  // namespace eng
