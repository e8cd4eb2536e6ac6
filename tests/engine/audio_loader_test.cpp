// The AudioClip asset loader: names to files, recipes and WAV files read, broken files reported.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/audio_file.h"
#include "engine/audio/audio_loaders.h"
#include "engine/core/world.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Each test gets its own content folder and World, so no file written or clip loaded in one test
// can satisfy a lookup in another.
class AudioLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("skybird_audio_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
           "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The folder name can repeat between runs, so leftovers of a run that never reached TearDown
    // are cleared first.
    fs::remove_all(dir);
    // Write opens files but creates no folders, so "audio" has to exist before a test writes into
    // it.
    fs::create_directories(dir / "audio");
    InstallAudioLoaders(world, dir.string());
  }
  void TearDown() override { fs::remove_all(dir); }

  void Write(const std::string& rel, const std::string& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before a following Get reads it. Binary mode keeps line ends and WAV bytes unchanged.
    std::ofstream(dir / rel, std::ios::binary) << bytes;
  }
  Asset<AudioClip> Get(const std::string& name, std::string& error) {
    return world.assets().Get<AudioClip>(name, error);
  }

  fs::path dir;
  World world;
};

// The clip lasts length plus release: 0.1 + 0.05 = 0.15 s, the duration the tests expect.
const char* kBeep = R"({"voices": [{"wave": "sine", "freq": 440, "length": 0.1,
                        "envelope": {"release": 0.05}}]})";

}  // namespace

TEST_F(AudioLoaderTest, NamesFindRecipesAndWavFiles) {
  Write("audio/beep.json", kBeep);
  // A stereo WAV at an unusual rate keeps its rate, channels and samples.
  std::vector<std::int16_t> samples;
  // 2205 frames at 22050 Hz make 0.1 s. Left climbs to 15428 and right falls to -6612, both within
  // 16 bits, so swapped channels would show.
  for (int i = 0; i < 2205; ++i) {
    samples.push_back(static_cast<std::int16_t>(i * 7));
    samples.push_back(static_cast<std::int16_t>(-i * 3));
  }
  const AudioClip written(samples, 22050, 2);
  std::string error;
  ASSERT_TRUE(WriteWavFile(written, (dir / "audio/tone.wav").string(), error)) << error;
  // With both a recipe and a recording under one name, the recipe wins.
  ASSERT_TRUE(WriteWavFile(written, (dir / "audio/beep.wav").string(), error)) << error;

  // The rate tells which file was loaded: 44100 is the recipe, 22050 the recording of the same
  // name.
  for (const char* name : {"audio/beep", "beep", "audio/beep.json"}) {
    auto clip = Get(name, error);
    ASSERT_TRUE(clip) << name << ": " << error;
    EXPECT_NEAR(clip->duration(), 0.15, 1e-3) << name;
    EXPECT_EQ(clip->sampleRate(), 44100) << name;
  }
  // A full file name with its extension still reaches the recording that the recipe hides from the
  // bare name.
  for (const char* name : {"audio/tone", "audio/tone.wav", "audio/beep.wav"}) {
    auto clip = Get(name, error);
    ASSERT_TRUE(clip) << name << ": " << error;
    EXPECT_EQ(clip->sampleRate(), 22050);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->samples(), samples);
    EXPECT_NEAR(clip->duration(), 0.1, 1e-9);
  }
}

TEST_F(AudioLoaderTest, EightBitWavIsWidenedTo16Bits) {
  // 8-bit WAV samples are unsigned around 128: 128 is silence, 255 near full scale.
  std::string wav = "RIFF";
  // WAV numbers are little-endian; shifting out the low byte first gives that order on any host.
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) wav += static_cast<char>((v >> (8 * i)) & 0xff);
  };
  auto u16 = [&](std::uint16_t v) {
    wav += static_cast<char>(v & 0xff);
    wav += static_cast<char>(v >> 8);
  };
  // A list of characters keeps the zero byte, where a string literal would end at it.
  const std::string data = {'\x80', '\xff', '\x00', '\x80'};
  // The RIFF size counts what follows it: 4 for "WAVE", 24 for the format chunk, 8 for the data
  // header, then the 4 samples, 40 in all.
  u32(36 + static_cast<std::uint32_t>(data.size()));
  wav += "WAVEfmt ";
  // PCM, mono, 8000 Hz, 8000 bytes a second, 1 byte a frame, 8 bits a sample.
  u32(16), u16(1), u16(1), u32(8000), u32(8000), u16(1), u16(8);
  wav += "data";
  u32(static_cast<std::uint32_t>(data.size()));
  wav += data;
  Write("audio/old.wav", wav);
  std::string error;
  auto clip = Get("audio/old", error);
  ASSERT_TRUE(clip) << error;
  ASSERT_EQ(clip->frames(), 4u);
  EXPECT_EQ(clip->samples()[0], 0);
  // Scaling by 256 gives (255 - 128) * 256 = 32512, and -32768 for byte 0.
  EXPECT_GT(clip->samples()[1], 32000);
  EXPECT_LT(clip->samples()[2], -32000);
  EXPECT_NEAR(clip->duration(), 0.0005, 1e-9);
}

TEST_F(AudioLoaderTest, BrokenOrMissingFilesGiveClearErrors) {
  Write("audio/bad.json", "{\n  \"voices\": [,]\n}");
  Write("audio/typo.json", R"({"voices": [{"wave": "sine", "freq": 440, "lenght": 1}]})");
  // The first four bytes are right, so checking those alone would not reject this file.
  Write("audio/noise.wav", "RIFF this is not a wave file at all");
  Write("audio/noise.ogg", "OggS but not really");
  Write("audio/empty.wav", "");
  // The expected text need only appear somewhere in the error, which leaves out the temporary
  // folder's path.
  struct Case {
    const char* name;
    const char* expected;
  };
  // A name longer than the file system takes: looking it up fails rather than throwing.
  const std::string longName = "audio/" + std::string(300, 'x');
  // The cases keep bare pointers, so this string needs a name to outlive the table.
  const std::string longWav = longName + ".wav";
  const Case cases[] = {
      {longName.c_str(), "no sound file audio/xxx"},
      {longWav.c_str(), ".wav: no such file"},
      {"audio/bad", "audio/bad.json: not valid JSON at line 2"},
      {"audio/typo", "audio/typo.json: voices[0].lenght: unknown member"},
      {"audio/noise", "audio/noise.wav: not a readable WAV file"},
      {"audio/noise.ogg", "audio/noise.ogg: not a readable Ogg Vorbis file"},
      {"audio/empty.wav", "audio/empty.wav: not a readable WAV file"},
      {"audio/missing", "no sound file audio/missing.json, .wav or .ogg"},
      {"audio/missing.wav", "audio/missing.wav: no such file"},
      {"audio/../../etc/passwd", "is not a sound name inside the content folder"},
      {"", "is not a sound name"},
  };
  for (const Case& c : cases) {
    // A fresh string for each case keeps an earlier message from passing for this one.
    std::string error;
    auto clip = Get(c.name, error);
    EXPECT_FALSE(clip) << c.name;
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.name << " gave: " << error;
  }
  // Once the file is mended the same name loads: failures are not kept.
  Write("audio/bad.json", kBeep);
  std::string error;
  EXPECT_TRUE(Get("audio/bad", error)) << error;
}
