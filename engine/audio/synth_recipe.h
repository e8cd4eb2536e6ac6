// Synth recipes: the JSON format the game's sounds and music are written in, and its reader.
//
// A recipe (content/audio/<name>.json) is one JSON object. Every member is optional unless
// said otherwise; unknown members are errors, so a misspelt name never goes unnoticed.
// "about" (any text) may be put in any object of a recipe to say what it is for.
//
//   "volume"     master gain on the mix, 0..4 (default 1)
//   "sampleRate" Hz, 8000..96000 (default 44100)
//   "channels"   1 mono (default) or 2 stereo; in stereo, "pan" places voices and tracks
//   "seed"       noise seed (default 1): a recipe always renders the same samples
//   "duration"   the clip's length in seconds (at most 60); without it a one-shot clip ends
//                when its last sound has faded out (start + hold + release)
//   "tempo"      beats per minute, 20..400; needed by "tracks"
//   "loop"       true for music: the clip lasts exactly "beats" beats, and whatever rings past
//                the end (a release tail) is mixed into the start, so the clip loops with no
//                seam. Every track must then last exactly "beats" beats.
//   "beats"      the loop's length in beats (needed with "loop")
//   "voices"     a list of one-shot voices (below), each placed by its own "start"
//   "tracks"     a list of note sequences (below)
//
// A voice is one oscillator with its envelope:
//   "wave"       "sine" | "square" | "triangle" | "saw" | "noise" (needed)
//   "freq"       Hz. Needed by the tonal waves of one-shot and kit voices; instrument voices
//                take it from the notes. For "noise" it is how often a new random value is
//                drawn (lower is grittier); without it the noise is white.
//   "freqEnd"    Hz the pitch slides to, or "bend": semitones it slides by (negative: down)
//   "sweepTime"  seconds the slide takes (default: the voice's hold time)
//   "sweep"      "exp" (default; even in pitch) or "linear" (even in Hz)
//   "duty"       square wave: the fraction of each period that is high, 0.05..0.95 (0.5)
//   "volume"     0..4 (default 1)
//   "pan"        -1 left .. 1 right (default 0), stereo clips only
//   "start"      seconds from the clip's start (one-shot voices; default 0)
//   "length"     seconds the voice is held before its release (one-shot and kit voices;
//                default 0.1). Instrument notes are held for their beats x the track's "gate".
//   "envelope"   {"attack": s, "decay": s, "sustain": level 0..1, "release": s}; defaults
//                0.005, 0, 1, 0.05. The level rises to 1 over attack, falls to sustain over
//                decay, holds, then falls to 0 over release once the hold time is over.
//   "vibrato"    {"rate": Hz, "depth": semitones}
//   "lowpass"    Hz: a gentle (12 dB/octave) low-pass, to soften bright waves and noise
//   "highpass"   Hz: a 6 dB/octave high-pass, to thin out noise (hats) or rumble
//   "transpose"  semitones added to every note (instrument voices; default 0)
//   "detune"     cents added to every note (instrument voices; default 0)
//
// A track plays notes at the recipe's tempo, one after another from beat 0 (or "startBeat"):
//   "instrument" a voice, or a list of voices layered on every note (their pitch from the note)
//   "kit"        instead of an instrument: {"name": voice or list of voices, ...}; the notes
//                then name kit sounds (drums), each played at its own "freq" and "length"
//   "notes"      a text, or a list of texts read one after the other, of tokens split by
//                spaces: PITCH:BEATS, where PITCH is a note name (C4, F#3, Bb2; octave 4 holds
//                A4 = 440 Hz), several joined by "+" for a chord (C4+E4+G4:2), "r" for a rest,
//                or kit names (k, k+h). ":BEATS" may be left out for one beat. "|" marks a bar
//                line for the reader and is skipped.
//   "repeat"     how many times the notes are played in a row (default 1)
//   "startBeat"  beat the track starts at (default 0)
//   "volume"     0..4 on every note (default 1)
//   "pan"        added to every voice's pan
//   "gate"       fraction of a note's beats it is held before the release, 0.05..1 (0.9)
//
// Example, a rising blip:
//   {"voices": [{"wave": "square", "freq": 660, "freqEnd": 990, "length": 0.08,
//                "envelope": {"attack": 0.002, "release": 0.05}, "volume": 0.5}]}
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace eng {

enum class SynthWave { Sine, Square, Triangle, Saw, Noise };

/// Attack, decay and release in seconds; sustain a level in [0, 1].
struct SynthEnvelope {
  double attack = 0.005;
  double decay = 0;
  double sustain = 1;
  double release = 0.05;
};

/// One oscillator with its pitch slide, envelope, filters and placement.
struct SynthVoice {
  SynthWave wave = SynthWave::Sine;
  double freq = 0;        ///< Hz; 0 for an instrument voice (the note gives it) or white noise
  double freqEnd = 0;     ///< Hz the pitch slides to; 0 for no slide
  double bend = 0;        ///< semitones of slide, used when freqEnd is 0
  double sweepTime = -1;  ///< seconds of slide; below 0: the hold time
  bool linearSweep = false;
  double duty = 0.5;
  double volume = 1;
  double pan = 0;
  double start = 0;     ///< seconds (one-shot voices)
  double length = 0.1;  ///< seconds held (one-shot and kit voices)
  SynthEnvelope envelope;
  double vibratoRate = 0;   ///< Hz
  double vibratoDepth = 0;  ///< semitones
  double lowpass = 0;       ///< Hz; 0 is off
  double highpass = 0;      ///< Hz; 0 is off
  double transpose = 0;     ///< semitones (instrument voices)
  double detune = 0;        ///< cents (instrument voices)
};

/// One step of a track: what sounds (pitches in Hz, or kit sounds by index) from which beat
/// for how many beats. An empty step is a rest.
struct SynthStep {
  double beat = 0;
  double beats = 1;
  std::vector<double> pitches;
  std::vector<int> kitSounds;
};

struct SynthTrack {
  std::vector<SynthVoice> instrument;        ///< layered on every pitched note
  std::vector<std::vector<SynthVoice>> kit;  ///< kit sounds, by the index steps name
  std::vector<SynthStep> steps;  ///< every step, repeats unrolled, in beats from the track's start
  double beats = 0;  ///< the track's whole length in beats, repeats and startBeat included
  double volume = 1;
  double pan = 0;
  double gate = 0.9;
};

struct SynthRecipe {
  double volume = 1;
  int sampleRate = 44100;
  int channels = 1;
  unsigned seed = 1;
  double duration = 0;  ///< seconds; 0: until the last sound has faded
  double tempo = 0;     ///< beats per minute; 0 when no track needs it
  bool loop = false;
  double beats = 0;
  std::vector<SynthVoice> voices;
  std::vector<SynthTrack> tracks;

  /// Reads a recipe. On a problem returns false with `error` set to
  /// "<file>: <field path>: <what is wrong>", e.g. "audio/shot.json: voices[0].wave: ...".
  static bool Parse(const nlohmann::json& json, const std::string& file, SynthRecipe& out,
                    std::string& error);
};

}  // namespace eng
