// Synth recipes: lengths, pitch, loops, levels, broken recipes, and the game's own sound files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/audio_loaders.h"
#include "engine/audio/synth.h"
#include "engine/core/log.h"

using namespace eng;
using Json = nlohmann::json;

namespace {

// Parses the recipe text and renders it under the fixed name audio/test.json, which the error and
// log tests look for. Without an error pointer a null clip is recorded as a failure here; with
// one, the caller receives the message and judges the result itself. EXPECT does not stop the
// test, so a caller must still assert on the clip before using it.
std::shared_ptr<AudioClip> Render(const std::string& text, std::string* error = nullptr) {
  std::string e;
  auto clip = Synth::FromJson(Json::parse(text), "audio/test.json", e);
  if (error) *error = e;
  EXPECT_TRUE(clip || error) << e;
  return clip;
}

// Upward zero crossings per second of channel 0 between two moments: the pitch of a plain tone.
double PitchBetween(const AudioClip& clip, double from, double to) {
  // A plain tone crosses zero upward once per cycle, so crossings divided by seconds give Hz: 352
  // crossings between 0.1 and 0.9 s are 440 Hz. One crossing more or less in that window moves the
  // result by 1.25 Hz, which the callers' tolerances must allow for. Samples are interleaved, so
  // frame i of channel 0 sits at i * ch.
  const int ch = clip.channels();
  const auto& s = clip.samples();
  const std::size_t a = static_cast<std::size_t>(from * clip.sampleRate());
  // The end is clamped to the clip, but the division below uses the span asked for, so keep the
  // window inside the clip or the pitch reads low.
  const std::size_t b = std::min(clip.frames(), static_cast<std::size_t>(to * clip.sampleRate()));
  int crossings = 0;
  // Starts one frame into the window because each step looks back at the frame before it.
  for (std::size_t i = a + 1; i < b; ++i)
    if (s[(i - 1) * ch] < 0 && s[i * ch] >= 0) ++crossings;
  return crossings / (to - from);
}

float PeakBetween(const AudioClip& clip, double from, double to) {
  // The time is cut to a whole frame before multiplying by the channel count, so the window starts
  // on channel 0 of a frame and covers all channels of it.
  const std::size_t a = static_cast<std::size_t>(from * clip.sampleRate()) * clip.channels();
  const std::size_t b = static_cast<std::size_t>(to * clip.sampleRate()) * clip.channels();
  int peak = 0;
  // Peaks are taken as int because -32768 has no positive 16-bit counterpart; its magnitude,
  // 32768, then divides to exactly 1.0.
  for (std::size_t i = a; i < b && i < clip.samples().size(); ++i)
    peak = std::max(peak, std::abs(static_cast<int>(clip.samples()[i])));
  return peak / 32768.0f;
}

// Mean of every sample as a fraction of full scale: the offset a clip carries.
double Mean(const AudioClip& clip) {
  double sum = 0;
  for (std::int16_t v : clip.samples()) sum += v;
  // An empty clip gives 0 instead of a division by zero.
  return clip.samples().empty() ? 0 : sum / static_cast<double>(clip.samples().size()) / 32768.0;
}

// Largest change between neighbouring frames of one channel within the clip, and the change
// from its last frame back to its first (the step a loop takes at each pass).
struct Steps {
  int inside = 0;
  int seam = 0;
};
// Differences are formed in int, since two 16-bit samples can lie up to 65535 apart. The clip
// needs at least one frame: n is unsigned, and n - 1 would wrap at zero.
Steps StepsOf(const AudioClip& clip, int ch) {
  const auto& s = clip.samples();
  const std::size_t n = clip.frames(), c = static_cast<std::size_t>(clip.channels());
  Steps st;
  for (std::size_t i = 1; i < n; ++i)
    st.inside = std::max(st.inside, std::abs(s[i * c + ch] - s[(i - 1) * c + ch]));
  st.seam = std::abs(s[ch] - s[(n - 1) * c + ch]);
  return st;
}

}  // namespace

TEST(SynthRender, LengthFollowsTheRecipe) {
  struct Case {
    const char* what;
    const char* recipe;
    double seconds;
  };
  // Expected seconds, worked out: 0.1 + 0.2 + 0.05 = 0.35; the later voice ends at 0.3 + 0.1 + 0.4
  // = 0.8; four beats at tempo 120 are 2 s, plus a 0.1 release; at tempo 60, one beat of delay and
  // three half-beat notes make 2.5; eight beats at 150 are 8 * 60 / 150 = 3.2, with the 2 s
  // release adding nothing to the loop.
  const Case cases[] = {
      {"one-shot: start + hold + release",
       R"({"voices": [{"wave": "sine", "freq": 440, "start": 0.1, "length": 0.2,
                       "envelope": {"release": 0.05}}]})",
       0.35},
      {"the latest voice decides",
       R"({"voices": [{"wave": "sine", "freq": 440, "length": 0.5},
                      {"wave": "noise", "start": 0.3, "length": 0.1,
                       "envelope": {"release": 0.4}}]})",
       0.8},
      {"an explicit duration cuts or pads",
       R"({"duration": 0.25, "voices": [{"wave": "square", "freq": 440, "length": 1}]})", 0.25},
      {"notes at a tempo, plus the last release",
       R"({"tempo": 120, "tracks": [{"instrument": {"wave": "sine", "envelope": {"release": 0.1}},
           "gate": 1, "notes": "C4:1 r:1 E4:2"}]})",
       2.1},
      {"repeat and startBeat",
       R"({"tempo": 60, "tracks": [{"instrument": {"wave": "sine", "envelope": {"release": 0}},
           "gate": 1, "startBeat": 1, "repeat": 3, "notes": "C4:0.5"}]})",
       2.5},
      {"a loop lasts exactly its beats, tails or not",
       R"({"tempo": 150, "loop": true, "beats": 8,
           "tracks": [{"instrument": {"wave": "sine", "envelope": {"release": 2}},
                       "notes": "C4:4 G4:4"}]})",
       3.2},
  };
  for (const Case& c : cases) {
    auto clip = Render(c.recipe);
    ASSERT_TRUE(clip) << c.what;
    // A clip holds whole frames, so its length may differ from the exact time by up to one frame.
    EXPECT_NEAR(clip->duration(), c.seconds, 1.0 / clip->sampleRate()) << c.what;
  }
}

TEST(SynthRender, EveryWaveIsAudibleAndBelowFullScale) {
  for (const char* wave : {"sine", "square", "triangle", "saw", "noise"}) {
    const std::string recipe =
        std::string(R"({"voices": [{"wave": ")") + wave + R"(", "freq": 330, "length": 0.2}]})";
    auto clip = Render(recipe);
    ASSERT_TRUE(clip) << wave;
    // The rms floor catches a wave that renders as silence or nearly so; a peak check alone would
    // pass it.
    EXPECT_GT(clip->rms(), 0.2f) << wave;
    EXPECT_LT(clip->peak(), 1.0f) << wave;
  }
}

TEST(SynthRender, NotesAndSweepsSoundAtTheirPitch) {
  struct Case {
    const char* note;
    double hz;
  };
  // Equal temperament around A4 = 440: C5 is three semitones up, 440 * 2^(3/12) = 523.25, and F#4
  // three down, 369.99. The list also covers a sharp, a flat and several octaves.
  for (const Case& c : {Case{"A4", 440}, Case{"A3", 220}, Case{"C5", 523.25}, Case{"F#4", 369.99},
                        Case{"Bb2", 116.54}}) {
    auto clip = Render(std::string(R"({"tempo": 60, "tracks": [{"instrument": {"wave": "sine"},
                                      "gate": 1, "notes": ")") +
                       c.note + R"(:1"}]})");
    ASSERT_TRUE(clip);
    // The window skips the first and last tenth of the note, where attack and release shape it.
    // The tolerance stays under a semitone (about 6 percent) even for the lowest note: 116.54 *
    // 0.02 + 2 is about 4.3 Hz, while the next note is about 6.9 Hz away.
    EXPECT_NEAR(PitchBetween(*clip, 0.1, 0.9), c.hz, c.hz * 0.02 + 2) << c.note;
  }
  // A slide from 200 to 1600 Hz over the voice: low at the start, high at the end.
  auto sweep = Render(R"({"voices": [{"wave": "sine", "freq": 200, "freqEnd": 1600, "length": 1,
                          "envelope": {"release": 0}}]})");
  ASSERT_TRUE(sweep);
  // This tells the shape of the slide as well as its start. At a constant ratio, 200 * 8^t, the
  // first tenth of a second averages about 222 Hz; a straight line from 200 to 1600 would average
  // 270 and fail.
  EXPECT_NEAR(PitchBetween(*sweep, 0.0, 0.1), 220, 40);
  EXPECT_NEAR(PitchBetween(*sweep, 0.9, 1.0), 1500, 150);
  auto bend = Render(R"({"voices": [{"wave": "sine", "freq": 880, "bend": -12, "sweepTime": 0.1,
                         "length": 1, "envelope": {"release": 0}}]})");
  ASSERT_TRUE(bend);
  // Twelve semitones down halve 880 to 440. The bend is over after 0.1 s, so the window from 0.5 s
  // on sees the held final pitch.
  EXPECT_NEAR(PitchBetween(*bend, 0.5, 1.0), 440, 10);
}

TEST(SynthRender, LoopCarriesTailsPastTheEndIntoTheStart) {
  // The only note starts on the last beat and rings on for a second after the loop's end.
  const char* body = R"("tempo": 120, "tracks": [{"instrument": {"wave": "triangle",
                        "envelope": {"release": 1}}, "startBeat": 3, "notes": "A4:1"}])";
  // Four beats at tempo 120 make a 2 s loop. The note starts at beat 3, which is 1.5 s, and its 1
  // s release runs well past 2 s, so the rest has to come back in at the start.
  auto loop = Render(std::string("{\"loop\": true, \"beats\": 4, ") + body + "}");
  // The same track cut at 2 s without looping serves as the reference: equal length, but the tail
  // is dropped instead of wrapped.
  auto once = Render(std::string("{\"duration\": 2, ") + body + "}");
  ASSERT_TRUE(loop && once);
  EXPECT_DOUBLE_EQ(loop->duration(), 2.0);
  EXPECT_GT(PeakBetween(*loop, 0.0, 0.3), 0.05f);  // the tail, wrapped around
  EXPECT_EQ(PeakBetween(*once, 0.0, 1.4), 0.0f);   // without the loop the start is silent
  // Where nothing wraps, both renders agree sample for sample.
  for (std::size_t i = 66200; i < 87000; ++i) ASSERT_EQ(loop->samples()[i], once->samples()[i]);
}

TEST(SynthRender, LoopWithTailsLongerThanItselfHasNoSeam) {
  // Each sound rings for several passes of the loop; played end to end, the last frame must
  // lead into the first as smoothly as any two neighbouring frames.
  const char* cases[] = {
      R"({"tempo": 120, "loop": true, "beats": 1, "channels": 2,
          "tracks": [{"instrument": {"wave": "sine", "envelope": {"attack": 0.01, "release": 2}},
                      "gate": 0.8, "notes": "C4:1"}]})",
      R"({"tempo": 150, "loop": true, "beats": 2,
          "tracks": [{"kit": {"b": {"wave": "triangle", "freq": 97, "length": 3,
                                    "envelope": {"attack": 0.02, "release": 0.5}}},
                      "notes": "b:2"}]})",
  };
  for (const char* recipe : cases) {
    auto clip = Render(recipe);
    ASSERT_TRUE(clip) << recipe;
    for (int ch = 0; ch < clip->channels(); ++ch) {
      const Steps st = StepsOf(*clip, ch);
      // A silent clip would have both steps at 0 and pass the seam check, so some movement is
      // required first.
      EXPECT_GT(st.inside, 0) << recipe;
      EXPECT_LE(st.seam, st.inside) << "channel " << ch << " of " << recipe;
    }
  }
}

TEST(SynthRender, PulseWavesCarryNoOffset) {
  // A pulse swinging between -1 and 1 that is high for a share d of its cycle averages 2d - 1:
  // -0.75 at duty 0.125 and 0.6 at 0.8. Just the 0.5 case is balanced by itself; the others need
  // their offset taken out.
  for (const char* duty : {"0.125", "0.25", "0.5", "0.8"}) {
    auto clip = Render(std::string(R"({"voices": [{"wave": "square", "freq": 220, "duty": )") +
                       duty + R"(, "length": 0.5}]})");
    ASSERT_TRUE(clip) << duty;
    EXPECT_NEAR(Mean(*clip), 0, 0.005) << "duty " << duty;
    // Guards against reaching a zero mean by rendering silence.
    EXPECT_GT(clip->rms(), 0.2f) << "duty " << duty;
  }
}

TEST(SynthRender, ThreadsDoNotChangeTheSamples) {
  // Long clips are rendered in stretches side by side; notes, filters, noise and loop tails
  // that cross from one stretch into the next must come out as from a single thread.
  std::vector<Json> recipes;
  for (const char* music : {"music_game.json", "music_menu.json"})
    recipes.push_back(Json::parse(
        std::ifstream(std::filesystem::path(SKYBIRD_TEST_CONTENT_DIR) / "audio" / music)));
  // Noise, both filters, a slide and vibrato all depend on what came before in the voice, so a
  // stretch that began them afresh would differ from the single-thread render.
  recipes.push_back(Json::parse(R"({"duration": 12, "seed": 3, "voices": [
      {"wave": "noise", "freq": 3000, "lowpass": 900, "highpass": 80, "length": 11,
       "envelope": {"release": 0.5}},
      {"wave": "square", "freq": 110, "freqEnd": 880, "duty": 0.3, "start": 1.5, "length": 9,
       "vibrato": {"rate": 5, "depth": 0.3}, "lowpass": 2000}]})"));
  for (const Json& json : recipes) {
    // The recipe is parsed once and shared by all renders, leaving the thread count as the sole
    // difference between them.
    SynthRecipe recipe;
    std::string error;
    ASSERT_TRUE(SynthRecipe::Parse(json, "audio/test.json", recipe, error)) << error;
    auto one = Synth::Render(recipe, "audio/test.json", nullptr, 1);
    for (unsigned threads : {3u, 8u}) {
      auto many = Synth::Render(recipe, "audio/test.json", nullptr, threads);
      // Equality is exact, with no tolerance, so even a rounding difference of one sample step
      // fails.
      EXPECT_TRUE(one->samples() == many->samples()) << threads << " threads";
    }
  }
}

TEST(SynthRender, SameRecipeSameSamplesAndSeedChangesNoise) {
  const char* noise = R"({"seed": 7, "voices": [{"wave": "noise", "length": 0.1}]})";
  auto a = Render(noise);
  // A second, separate parse and render: equality with the first shows that no random state
  // carries over from one render to the next.
  auto b = Render(noise);
  auto c = Render(R"({"seed": 8, "voices": [{"wave": "noise", "length": 0.1}]})");
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(a->samples(), b->samples());
  EXPECT_NE(a->samples(), c->samples());
}

TEST(SynthRender, StereoPansVoices) {
  auto clip = Render(R"({"channels": 2, "voices": [{"wave": "sine", "freq": 440, "pan": -1,
                          "length": 0.1}]})");
  ASSERT_TRUE(clip);
  ASSERT_EQ(clip->channels(), 2);
  int left = 0, right = 0;
  for (std::size_t f = 0; f < clip->frames(); ++f) {
    left = std::max(left, std::abs(static_cast<int>(clip->samples()[f * 2])));
    right = std::max(right, std::abs(static_cast<int>(clip->samples()[f * 2 + 1])));
  }
  // 20000 is about 0.61 of full scale, so the voice must be strong on its own side, while the
  // other side must be exactly zero and not merely quiet.
  EXPECT_GT(left, 20000);
  EXPECT_EQ(right, 0);
}

TEST(SynthRender, TooLoudMixIsScaledBelowFullScaleWithAWarning) {
  // The log is shared by the whole program; clearing it makes the last line belong to this render.
  Log::Clear();
  auto clip = Render(R"({"volume": 4, "voices": [{"wave": "square", "freq": 220, "length": 0.1},
                                                 {"wave": "saw", "freq": 330, "length": 0.1}]})");
  ASSERT_TRUE(clip);
  // The upper bound is 0.95 with a little room for rounding to 16 bits; the lower one shows that
  // the mix is brought down to the limit and not far below it.
  EXPECT_LE(clip->peak(), 0.951f);
  EXPECT_GT(clip->peak(), 0.9f);
  // Must stop the test when it fails, because back() on an empty list is undefined.
  ASSERT_FALSE(Log::Lines().empty());
  EXPECT_NE(Log::Lines().back().find("warning: audio/test.json: the mix peaks"), std::string::npos);
}

TEST(SynthRecipeErrors, NameTheFileAndTheField) {
  struct Case {
    const char* recipe;
    const char* expected;  // after "audio/test.json: "
  };
  // Messages count voices and tracks from 0 but note tokens from 1, so in "C4:1 H4:1" the bad note
  // is token 2. The expected texts are fragments, and several stop before the end of the message.
  const Case cases[] = {
      {R"([1, 2])", "expected an object"},
      {R"({})", "a recipe needs \"voices\" or \"tracks\""},
      {R"({"voices": [{"wave": "sinus", "freq": 440}]})", "voices[0].wave: expected sine"},
      {R"({"voices": [{"freq": 440}]})", "voices[0].wave: needed"},
      {R"({"voices": [{"wave": "sine"}]})", "voices[0].freq: needed by a tonal voice"},
      {R"({"voices": [{"wave": "sine", "freq": "high"}]})", "voices[0].freq: expected a number"},
      {R"({"voices": [{"wave": "sine", "freq": 440}, {"wave": "saw", "freq": 1, "atack": 0.1}]})",
       "voices[1].atack: unknown member"},
      {R"({"voices": [{"wave": "sine", "freq": 440, "envelope": {"attack": -1}}]})",
       "voices[0].envelope.attack: must be between 0 and 60"},
      {R"({"voices": [{"wave": "square", "freq": 440, "duty": 1.5}]})", "voices[0].duty: must be"},
      {R"({"duration": 1000, "voices": [{"wave": "sine", "freq": 440}]})", "duration: must be"},
      {R"({"tracks": [{"instrument": {"wave": "sine"}, "notes": "C4"}]})",
       "tempo: needed by the tracks"},
      {R"({"tempo": 120, "tracks": [{"instrument": {"wave": "sine"}, "notes": "C4:1 H4:1"}]})",
       "tracks[0].notes: token 2 'H4:1': 'H4' is not a note name"},
      {R"({"tempo": 120, "tracks": [{"instrument": {"wave": "sine"}, "notes": "C4:x"}]})",
       "tracks[0].notes: token 1 'C4:x': beats after ':'"},
      {R"({"tempo": 120,
           "tracks": [{"instrument": {"wave": "sine", "freq": 440}, "notes": "C4"}]})",
       "tracks[0].instrument.freq: an instrument takes its pitch from the notes"},
      {R"({"tempo": 120, "tracks": [{"kit": {"k": {"wave": "noise"}}, "notes": "k s"}]})",
       "tracks[0].notes: token 2 's': no kit sound named 's'"},
      {R"({"tempo": 120, "tracks": [{"notes": "C4"}]})", "tracks[0]: a track needs either"},
      {R"({"tempo": 120, "loop": true, "beats": 8,
           "tracks": [{"instrument": {"wave": "sine"}, "notes": "C4:4"}]})",
       "tracks[0].notes: lasts 4 beats, the loop 8"},
      {R"({"loop": true, "voices": [{"wave": "sine", "freq": 440}]})", "beats: a loop needs"},
  };
  for (const Case& c : cases) {
    std::string error;
    // Passing the error pointer tells the helper that a null clip is acceptable here.
    auto clip = Render(c.recipe, &error);
    EXPECT_FALSE(clip) << c.recipe;
    // rfind with position 0 can match just at the start, so this is a "begins with" test.
    EXPECT_EQ(error.rfind("audio/test.json: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << "got: " << error;
  }
}

// The game's own sounds: each renders cleanly, is heard, and stays below full scale without
// needing the synth's safety scale-down; the music tracks are seamless loops of 15 to 30 s.
TEST(ShippedSounds, RenderCleanlyAtGoodLevels) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(SKYBIRD_TEST_CONTENT_DIR) / "audio";
  ASSERT_TRUE(fs::is_directory(dir));
  int count = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".json") continue;
    const std::string name = entry.path().filename().string();
    // Cleared per file, so that a warning found below is charged to the sound that caused it.
    Log::Clear();
    std::string error;
    auto clip = LoadAudioClipFile(entry.path().string(), "audio/" + name, error);
    // A sound that fails to load ends the test at once; the level checks below use EXPECT and let
    // the remaining files be examined.
    ASSERT_TRUE(clip) << error;
    ++count;
    // front() is evaluated just when the check fails, and then the log has at least one line.
    EXPECT_TRUE(Log::Lines().empty()) << name << ": " << Log::Lines().front();
    EXPECT_LT(clip->peak(), 0.95f) << name;
    EXPECT_GT(clip->rms(), 0.05f) << name;
    EXPECT_NEAR(Mean(*clip), 0, 0.01) << name << " carries an offset";
    if (name.rfind("music_", 0) == 0) {
      // The recipe is read a second time for its "loop" flag; a missing flag counts as false and
      // fails.
      const Json recipe = Json::parse(std::ifstream(entry.path()));
      EXPECT_TRUE(recipe.value("loop", false)) << name;
      EXPECT_GE(clip->duration(), 15.0) << name;
      EXPECT_LE(clip->duration(), 30.0) << name;
      for (int ch = 0; ch < clip->channels(); ++ch)
        EXPECT_LE(StepsOf(*clip, ch).seam, StepsOf(*clip, ch).inside) << name << " seam";
    } else {
      EXPECT_LE(clip->duration(), 4.0) << name << " is long for an effect";
    }
  }
  // Keeps the test from passing on a folder with few or no recipes, where the loop above would
  // check next to nothing.
  EXPECT_GT(count, 10);
  Log::Clear();
}
