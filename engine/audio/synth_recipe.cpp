// Reads synth recipes (format in synth_recipe.h), naming the field of every problem.
#include "engine/audio/synth_recipe.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <sstream>

namespace eng {

namespace {

using Json = nlohmann::json;

// The cap on each time field given in seconds, and on the whole length of a loop.
constexpr double kMaxSeconds = 60;

// Walks one recipe, keeping the first problem with the path of the field it was found in.
class RecipeReader {
 public:
  explicit RecipeReader(std::string file) : file_(std::move(file)) {}

  // The error text doubles as the failure flag. This works because Fail builds a text that is
  // never empty.
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }

  // Only the first problem is kept, so callers may carry on after a failure without hiding its
  // cause. With file "a.json" and path "voices[0].freq" the text starts "a.json: voices[0].freq:
  // "; an empty path, meaning the recipe itself, drops the middle part.
  void Fail(const std::string& path, const std::string& message) {
    if (error_.empty()) error_ = file_ + ": " + (path.empty() ? "" : path + ": ") + message;
  }

  // "tracks[0]" and "gate" give "tracks[0].gate"; at the top level the key stands alone, with no
  // leading dot.
  static std::string Join(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
  }

  bool RequireObject(const Json& j, const std::string& path) {
    if (j.is_object()) return true;
    Fail(path, "expected an object {...}");
    return false;
  }

  // Unknown members are most often misspelt ones; reporting them saves a silent default.
  void OnlyMembers(const Json& j, const std::string& path,
                   std::initializer_list<const char*> known) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      // An "about" member is accepted in every object checked here, whatever its value, and is not
      // read.
      if (it.key() == "about") continue;
      bool ok = false;
      for (const char* k : known) ok = ok || it.key() == k;
      if (!ok) Fail(Join(path, it.key()), "unknown member");
    }
  }

  // An absent member leaves `out` untouched, so the default already in it stands. Both bounds are
  // inclusive, and `out` is written only once the value has passed every check.
  void Number(const Json& j, const std::string& path, const char* key, double& out, double lo,
              double hi) {
    auto it = j.find(key);
    if (it == j.end()) return;
    const std::string where = Join(path, key);
    if (!it->is_number()) {
      Fail(where, "expected a number");
      return;
    }
    const double v = it->get<double>();
    // The finite test is needed for NaN, which would slip through both comparisons because each is
    // false for it.
    if (!std::isfinite(v) || v < lo || v > hi) {
      std::ostringstream msg;
      msg << "must be between " << lo << " and " << hi << " (is " << v << ")";
      Fail(where, msg.str());
      return;
    }
    out = v;
  }

  void Bool(const Json& j, const std::string& path, const char* key, bool& out) {
    auto it = j.find(key);
    if (it == j.end()) return;
    if (!it->is_boolean()) {
      Fail(Join(path, key), "expected true or false");
      return;
    }
    out = it->get<bool>();
  }

  // Where a voice is used decides which fields it may have: a one-shot has its own pitch, start
  // and length; an instrument gets all three from the notes; a kit sound has its own pitch and
  // length but starts when a step names it.
  enum class VoiceRole { OneShot, Instrument, Kit };

  // Expects `v` to be freshly made, since absent fields keep its defaults. On a problem it may
  // return with `v` half filled, so callers must look at failed() before using it.
  void Voice(const Json& j, const std::string& path, VoiceRole role, SynthVoice& v) {
    if (!RequireObject(j, path)) return;
    OnlyMembers(
        j, path,
        {"wave", "freq", "freqEnd", "bend", "sweepTime", "sweep", "duty", "volume", "pan", "start",
         "length", "envelope", "vibrato", "lowpass", "highpass", "transpose", "detune"});
    auto wave = j.find("wave");
    if (wave == j.end()) {
      Fail(Join(path, "wave"), "needed: sine, square, triangle, saw or noise");
      return;
    }
    static const std::map<std::string, SynthWave> kWaves = {{"sine", SynthWave::Sine},
                                                            {"square", SynthWave::Square},
                                                            {"triangle", SynthWave::Triangle},
                                                            {"saw", SynthWave::Saw},
                                                            {"noise", SynthWave::Noise}};
    // The type is tested first because get<std::string>() throws on a value that is not a string;
    // such a value takes the same path as an unknown name.
    auto w = wave->is_string() ? kWaves.find(wave->get<std::string>()) : kWaves.end();
    if (w == kWaves.end()) {
      Fail(Join(path, "wave"), "expected sine, square, triangle, saw or noise");
      return;
    }
    v.wave = w->second;

    const bool hasFreq = j.contains("freq");
    if (role == VoiceRole::Instrument && hasFreq) {
      Fail(Join(path, "freq"), "an instrument takes its pitch from the notes");
      return;
    }
    // Noise may do without a pitch: the renderer draws a new random value for each sample when the
    // frequency is 0, and otherwise holds each value for one period of it.
    if (role != VoiceRole::Instrument && !hasFreq && v.wave != SynthWave::Noise) {
      Fail(Join(path, "freq"), "needed by a tonal voice (Hz)");
      return;
    }
    // The lower bound of 1 keeps a written pitch above 0, which the renderer needs to take the
    // logarithm of the sweep's ratio.
    Number(j, path, "freq", v.freq, 1, 20000);
    Number(j, path, "freqEnd", v.freqEnd, 1, 20000);
    // In semitones from the starting pitch: 12 ends an octave higher, at twice the frequency, and
    // -12 at half.
    Number(j, path, "bend", v.bend, -96, 96);
    // The renderer takes freqEnd first and would silently ignore the bend.
    if (j.contains("freqEnd") && j.contains("bend"))
      Fail(Join(path, "bend"), "give either freqEnd or bend, not both");
    Number(j, path, "sweepTime", v.sweepTime, 0.001, kMaxSeconds);
    if (auto s = j.find("sweep"); s != j.end()) {
      // Comparing the JSON value itself with a text is false for any other type, so a number here
      // ends in the error below rather than an exception.
      if (*s == "exp")
        v.linearSweep = false;
      else if (*s == "linear")
        v.linearSweep = true;
      else
        Fail(Join(path, "sweep"), "expected \"exp\" or \"linear\"");
    }
    Number(j, path, "duty", v.duty, 0.05, 0.95);
    Number(j, path, "volume", v.volume, 0, 4);
    Number(j, path, "pan", v.pan, -1, 1);
    if (role == VoiceRole::OneShot)
      Number(j, path, "start", v.start, 0, kMaxSeconds);
    else if (j.contains("start"))
      Fail(Join(path, "start"), "only one-shot voices have a start");
    if (role != VoiceRole::Instrument)
      Number(j, path, "length", v.length, 0, kMaxSeconds);
    else if (j.contains("length"))
      Fail(Join(path, "length"), "notes are held for their beats");
    if (role == VoiceRole::Instrument) {
      // Transpose is in semitones and detune in hundredths of one; Render adds them as transpose +
      // detune / 100, so 12 and 50 raise a note by 12.5 semitones.
      Number(j, path, "transpose", v.transpose, -48, 48);
      Number(j, path, "detune", v.detune, -100, 100);
    } else {
      for (const char* k : {"transpose", "detune"})
        if (j.contains(k)) Fail(Join(path, k), "only instrument voices follow notes");
    }
    Number(j, path, "lowpass", v.lowpass, 10, 20000);
    Number(j, path, "highpass", v.highpass, 10, 20000);

    if (auto e = j.find("envelope"); e != j.end()) {
      const std::string ep = Join(path, "envelope");
      if (RequireObject(*e, ep)) {
        OnlyMembers(*e, ep, {"attack", "decay", "sustain", "release"});
        // Zero is allowed for the times: the renderer compares the time with each stage's length
        // before dividing by it, so a stage of no length is skipped.
        Number(*e, ep, "attack", v.envelope.attack, 0, kMaxSeconds);
        Number(*e, ep, "decay", v.envelope.decay, 0, kMaxSeconds);
        Number(*e, ep, "sustain", v.envelope.sustain, 0, 1);
        Number(*e, ep, "release", v.envelope.release, 0, kMaxSeconds);
      }
    }
    if (auto vib = j.find("vibrato"); vib != j.end()) {
      const std::string vp = Join(path, "vibrato");
      if (RequireObject(*vib, vp)) {
        OnlyMembers(*vib, vp, {"rate", "depth"});
        // The vibrato sounds only when rate (Hz) and depth (semitones) are both above 0; giving
        // just one is not reported.
        Number(*vib, vp, "rate", v.vibratoRate, 0, 100);
        Number(*vib, vp, "depth", v.vibratoDepth, 0, 24);
      }
    }
  }

  // A voice or a list of voices (layers).
  void Layers(const Json& j, const std::string& path, VoiceRole role,
              std::vector<SynthVoice>& out) {
    if (j.is_array()) {
      if (j.empty()) Fail(path, "needs at least one voice");
      for (std::size_t i = 0; i < j.size() && !failed(); ++i) {
        // The voice is added first and filled in place. The reference stays good because Voice
        // never touches the list.
        out.emplace_back();
        Voice(j[i], path + "[" + std::to_string(i) + "]", role, out.back());
      }
    } else {
      out.emplace_back();
      Voice(j, path, role, out.back());
    }
  }

  // "A4" -> 440 Hz; false if the text is no note name.
  static bool NoteFrequency(const std::string& name, double& hz) {
    // Semitones above the C of the same octave. Octave numbers change at C, not A, which is why A
    // is 9 and B is 11.
    static const int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return false;
    // An accidental may push this out of 0 to 11, which the sum below carries into the next
    // octave: B#4 comes out as C5, and Cb4 as B3.
    int semi = kSemitone[name[0] - 'A'];
    std::size_t i = 1;
    if (name[i] == '#')
      ++semi, ++i;
    else if (name[i] == 'b')
      --semi, ++i;
    // Catches a name such as "C#", which has an accidental but no octave.
    if (i >= name.size()) return false;
    bool negative = false;
    if (name[i] == '-') negative = true, ++i;
    // Exactly one digit must remain, so octaves run from -9 to 9 and "C10" is refused.
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '9') return false;
    const int octave = (negative ? -1 : 1) * (name[i] - '0');
    // MIDI numbering, with C4 at 60 and A4 at 12 * 5 + 9 = 69. Each step away from 69 multiplies
    // 440 Hz by the twelfth root of 2, so C4 is about 261.6 Hz.
    const int midi = 12 * (octave + 1) + semi;
    hz = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
    return true;
  }

  // Appends one step per token. `beats` is both the place where the first step starts and, on
  // return, where the last one ends. With a `kit` the names are looked up in it; with nullptr they
  // are read as note names.
  void Notes(const Json& j, const std::string& path, const std::map<std::string, int>* kit,
             std::vector<SynthStep>& steps, double& beats) {
    std::vector<std::string> texts;
    if (j.is_string()) {
      texts.push_back(j.get<std::string>());
    } else if (j.is_array()) {
      for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_string()) {
          Fail(path + "[" + std::to_string(i) + "]", "expected a text of notes");
          return;
        }
        texts.push_back(j[i].get<std::string>());
      }
    } else {
      Fail(path, "expected a text of notes or a list of texts");
      return;
    }
    // Counted across all the texts, from 1 and without bar lines, so a reported number is the
    // token's place in the whole list.
    int tokenNo = 0;
    for (const std::string& text : texts) {
      std::istringstream in(text);
      std::string token;
      while (in >> token) {
        // Bar lines are for the reader only; the beats between them are not checked.
        if (token == "|") continue;
        ++tokenNo;
        const std::string where = path + ": token " + std::to_string(tokenNo) + " '" + token + "'";
        SynthStep step;
        step.beat = beats;
        std::string sounds = token;
        if (auto colon = token.find(':'); colon != std::string::npos) {
          sounds = token.substr(0, colon);
          const std::string len = token.substr(colon + 1);
          char* end = nullptr;
          step.beats = std::strtod(len.c_str(), &end);
          // Written as !(x > 0) so that NaN is refused too. The end test rejects trailing
          // characters, as in "C4:2x", and the upper bound also stops infinity.
          if (len.empty() || *end != '\0' || !(step.beats > 0) || step.beats > 64) {
            Fail(where, "beats after ':' must be a number above 0 and at most 64");
            return;
          }
        }
        // A rest still becomes a step, with nothing to play, and moves the beat on by its length.
        if (sounds != "r") {
          std::size_t start = 0;
          // "C4+E4+G4:2" gives one step of three pitches held for 2 beats. The test is <= so that
          // a trailing plus, as in "C4+", yields an empty name and is reported instead of being
          // dropped.
          while (start <= sounds.size()) {
            const std::size_t plus = sounds.find('+', start);
            const std::string one = sounds.substr(start, plus - start);
            if (kit) {
              auto k = kit->find(one);
              if (k == kit->end()) {
                Fail(where, "no kit sound named '" + one + "'");
                return;
              }
              step.kitSounds.push_back(k->second);
            } else {
              double hz = 0;
              if (!NoteFrequency(one, hz)) {
                Fail(where, "'" + one + "' is not a note name (like C4, F#3, Bb2) or r");
                return;
              }
              step.pitches.push_back(hz);
            }
            if (plus == std::string::npos) break;
            start = plus + 1;
          }
        }
        beats += step.beats;
        steps.push_back(std::move(step));
      }
    }
  }

  void Track(const Json& j, const std::string& path, SynthTrack& t) {
    if (!RequireObject(j, path)) return;
    OnlyMembers(j, path,
                {"instrument", "kit", "notes", "repeat", "startBeat", "volume", "pan", "gate"});
    const bool hasInstrument = j.contains("instrument");
    const bool hasKit = j.contains("kit");
    // Equal means both or neither was given.
    if (hasInstrument == hasKit) {
      Fail(path, "a track needs either an \"instrument\" or a \"kit\"");
      return;
    }
    std::map<std::string, int> kitIndex;
    if (hasInstrument) {
      Layers(j["instrument"], Join(path, "instrument"), VoiceRole::Instrument, t.instrument);
    } else {
      const Json& kit = j["kit"];
      if (!kit.is_object() || kit.empty()) {
        Fail(Join(path, "kit"), "expected {\"name\": voice, ...} with at least one sound");
        return;
      }
      for (auto it = kit.begin(); it != kit.end() && !failed(); ++it) {
        // The index is taken before the sound is added, so it is the place the sound is about to
        // fill. Steps store this number, and Render uses it to index the track's kit.
        kitIndex[it.key()] = static_cast<int>(t.kit.size());
        t.kit.emplace_back();
        Layers(it.value(), Join(Join(path, "kit"), it.key()), VoiceRole::Kit, t.kit.back());
      }
    }
    if (failed()) return;
    Number(j, path, "volume", t.volume, 0, 4);
    Number(j, path, "pan", t.pan, -1, 1);
    Number(j, path, "gate", t.gate, 0.05, 1);
    // Number writes doubles, so the repeat count is read as one and then checked to be whole.
    double startBeat = 0, repeat = 1;
    Number(j, path, "startBeat", startBeat, 0, 4096);
    Number(j, path, "repeat", repeat, 1, 256);
    if (repeat != std::floor(repeat)) Fail(Join(path, "repeat"), "expected a whole number");
    auto notes = j.find("notes");
    if (notes == j.end()) {
      Fail(Join(path, "notes"), "needed");
      return;
    }
    std::vector<SynthStep> once;
    double onceBeats = 0;
    Notes(*notes, Join(path, "notes"), hasKit ? &kitIndex : nullptr, once, onceBeats);
    if (failed()) return;
    if (once.empty()) {
      Fail(Join(path, "notes"), "no notes");
      return;
    }
    // Each pass copies the steps and shifts them. With startBeat 4, 8 beats of notes and repeat 2,
    // a step at beat 1 lands at 5 and 13.
    for (int r = 0; r < static_cast<int>(repeat); ++r)
      for (SynthStep s : once) {
        s.beat += startBeat + r * onceBeats;
        t.steps.push_back(std::move(s));
      }
    // The lead-in counts once, so the example above lasts 4 + 2 * 8 = 20 beats; this total is what
    // a loop's "beats" must match.
    t.beats = startBeat + repeat * onceBeats;
  }

  // The plain fields are read first because the tracks need the tempo, and the loop checks come
  // last because they compare the finished tracks and voices with the loop's length.
  void Recipe(const Json& j, SynthRecipe& r) {
    if (!RequireObject(j, "")) return;
    OnlyMembers(j, "",
                {"volume", "sampleRate", "channels", "seed", "duration", "tempo", "loop", "beats",
                 "voices", "tracks"});
    Number(j, "", "volume", r.volume, 0, 4);
    // These go through doubles for Number, starting from the recipe's defaults so that an absent
    // member changes nothing. The casts below drop any fraction.
    double rate = r.sampleRate, channels = r.channels, seed = r.seed;
    Number(j, "", "sampleRate", rate, 8000, 96000);
    Number(j, "", "channels", channels, 1, 2);
    Number(j, "", "seed", seed, 0, 4294967295.0);
    // The range check alone would let 1.5 through.
    if (channels != 1 && channels != 2) Fail("channels", "expected 1 or 2");
    r.sampleRate = static_cast<int>(rate);
    r.channels = static_cast<int>(channels);
    r.seed = static_cast<unsigned>(seed);
    Number(j, "", "duration", r.duration, 0.001, kMaxSeconds);
    Number(j, "", "tempo", r.tempo, 20, 400);
    Bool(j, "", "loop", r.loop);
    Number(j, "", "beats", r.beats, 0.25, 4096);
    if (failed()) return;

    if (auto v = j.find("voices"); v != j.end()) {
      if (!v->is_array()) Fail("voices", "expected a list of voices");
      // The array test is repeated in the condition because Fail does not leave the function.
      for (std::size_t i = 0; v->is_array() && i < v->size() && !failed(); ++i) {
        r.voices.emplace_back();
        Voice((*v)[i], "voices[" + std::to_string(i) + "]", VoiceRole::OneShot, r.voices.back());
      }
    }
    if (auto t = j.find("tracks"); t != j.end() && !failed()) {
      if (!t->is_array())
        Fail("tracks", "expected a list of tracks");
      else if (!t->empty() && r.tempo <= 0)
        Fail("tempo", "needed by the tracks (beats per minute)");
      for (std::size_t i = 0; t->is_array() && i < t->size() && !failed(); ++i) {
        r.tracks.emplace_back();
        Track((*t)[i], "tracks[" + std::to_string(i) + "]", r.tracks.back());
      }
    }
    if (failed()) return;
    if (r.voices.empty() && r.tracks.empty()) {
      Fail("", "a recipe needs \"voices\" or \"tracks\"");
      return;
    }

    if (r.loop) {
      if (r.beats <= 0 || r.tempo <= 0) {
        Fail(r.beats <= 0 ? "beats" : "tempo", "a loop needs \"tempo\" and \"beats\"");
        return;
      }
      if (j.contains("duration")) {
        Fail("duration", "a loop lasts its \"beats\"; leave the duration out");
        return;
      }
      // A track shorter or longer than the loop would fall out of step on the second pass.
      for (std::size_t i = 0; i < r.tracks.size(); ++i) {
        // The tolerance absorbs the rounding of many fractional beats added up, such as ten steps
        // of 0.1.
        if (std::abs(r.tracks[i].beats - r.beats) > 1e-6) {
          std::ostringstream msg;
          msg << "lasts " << r.tracks[i].beats << " beats, the loop " << r.beats;
          Fail("tracks[" + std::to_string(i) + "].notes", msg.str());
          return;
        }
      }
      for (std::size_t i = 0; i < r.voices.size(); ++i) {
        // Beats to seconds: 16 beats at tempo 120 last 8 s, so a start of 8 is already too late
        // and the last allowed one is just below it.
        if (r.voices[i].start >= r.beats * 60 / r.tempo) {
          Fail("voices[" + std::to_string(i) + "].start", "starts after the loop's end");
          return;
        }
      }
      if (r.beats * 60 / r.tempo > kMaxSeconds) Fail("beats", "the loop is longer than 60 s");
    } else if (j.contains("beats")) {
      Fail("beats", "only a loop has a length in beats; give \"loop\": true or a duration");
    }
  }

 private:
  std::string file_;
  std::string error_;
};

}  // namespace

// Reads into a local recipe, so `out` changes only on success and `error` only on failure.
bool SynthRecipe::Parse(const nlohmann::json& json, const std::string& file, SynthRecipe& out,
                        std::string& error) {
  RecipeReader reader(file);
  SynthRecipe recipe;
  reader.Recipe(json, recipe);
  if (reader.failed()) {
    error = reader.error();
    return false;
  }
  out = std::move(recipe);
  return true;
}

}  // namespace eng
