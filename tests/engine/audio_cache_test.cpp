// The clip cache: a hit gives the rendered samples, a damaged file is rendered again, a changed
// recipe misses, and a folder that cannot be written leaves sounds rendered in memory.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/audio/audio_loaders.h"
#include "engine/audio/clip_cache.h"
#include "engine/audio/synth.h"
#include "engine/core/between_frames.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

const char* kRecipe = R"({"volume": 0.3, "seed": 5, "voices": [
    {"wave": "square", "freq": 330, "duty": 0.25, "length": 0.2},
    {"wave": "noise", "start": 0.05, "length": 0.1, "lowpass": 3000}]})";

// A music-length recipe: long enough to be kept on demand.
const char* kLong = R"({"volume": 0.3, "duration": 9, "voices": [
    {"wave": "square", "freq": 110, "length": 0.5},
    {"wave": "sine", "freq": 440, "start": 8, "length": 0.8}]})";

class ClipCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir =
        fs::temp_directory_path() /
        ("skybird_clipcache_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "content");
    Log::Clear();
  }
  void TearDown() override {
    fs::remove_all(dir);
    Log::Clear();
  }

  fs::path WriteRecipe(const std::string& text) {
    const fs::path p = dir / "content" / "beep.json";
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  std::shared_ptr<const AudioClip> Load(const fs::path& recipe, const ClipCache* cache) {
    std::string error;
    auto clip = LoadAudioClipFile(recipe.string(), "audio/beep.json", error, cache);
    EXPECT_TRUE(clip) << error;
    return clip;
  }
  std::vector<fs::path> CacheFiles(const fs::path& where) const {
    std::vector<fs::path> out;
    if (fs::is_directory(where))
      for (const auto& e : fs::directory_iterator(where)) out.push_back(e.path());
    return out;
  }
  bool Logged(const std::string& text) const {
    for (const std::string& line : Log::Lines())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  fs::path dir;
};

}  // namespace

TEST_F(ClipCacheTest, HitGivesTheRenderedSamples) {
  const fs::path recipe = WriteRecipe(kRecipe);
  const ClipCache cache((dir / "cache").string());
  auto rendered = Load(recipe, nullptr);
  auto first = Load(recipe, &cache);  // renders and stores
  ASSERT_EQ(CacheFiles(dir / "cache").size(), 1u);
  auto second = Load(recipe, &cache);  // reads back
  ASSERT_TRUE(rendered && first && second);
  EXPECT_EQ(second->samples(), rendered->samples());
  EXPECT_EQ(second->sampleRate(), rendered->sampleRate());
  EXPECT_EQ(second->channels(), rendered->channels());
  EXPECT_TRUE(Log::Lines().empty()) << Log::Lines().front();

  // What the second load returned is the stored file's, not a new render.
  SynthRecipe parsed;
  std::string error;
  ASSERT_TRUE(SynthRecipe::Parse(nlohmann::json::parse(kRecipe), "x", parsed, error));
  float peak = 0;
  auto stored = cache.Load(ClipKey::For(nlohmann::json::parse(kRecipe).dump(), parsed), parsed,
                           "audio/beep.json", peak);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->samples(), rendered->samples());
}

TEST_F(ClipCacheTest, HitStillWarnsOfATooLoudRecipe) {
  const fs::path recipe = WriteRecipe(R"({"volume": 4, "voices": [
      {"wave": "square", "freq": 220, "length": 0.1}, {"wave": "saw", "freq": 330,
      "length": 0.1}]})");
  const ClipCache cache((dir / "cache").string());
  for (const char* pass : {"render", "hit"}) {
    Log::Clear();
    auto clip = Load(recipe, &cache);
    ASSERT_TRUE(clip) << pass;
    EXPECT_LE(clip->peak(), 0.951f) << pass;
    EXPECT_TRUE(Logged("warning: audio/beep.json: the mix peaks at")) << pass;
  }
}

TEST_F(ClipCacheTest, DamagedFileIsLoggedDeletedAndRenderedAgain) {
  const fs::path recipe = WriteRecipe(kRecipe);
  auto rendered = Load(recipe, nullptr);
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;  // on the file's bytes
  };
  const Case cases[] = {
      {"empty", [](std::string& b) { b.clear(); }},
      {"cut inside the header", [](std::string& b) { b.resize(20); }},
      {"cut inside the samples", [](std::string& b) { b.resize(b.size() / 2); }},
      {"one sample changed", [](std::string& b) { b[b.size() - 101] ^= 0x10; }},
      {"a byte added", [](std::string& b) { b.push_back('x'); }},
      {"rate in the header changed", [](std::string& b) { b[12] ^= 0x01; }},
      {"not a clip at all", [](std::string& b) { b = "RIFF....WAVEfmt some other file"; }},
  };
  for (const Case& c : cases) {
    const fs::path cacheDir = dir / "cache";
    fs::remove_all(cacheDir);
    const ClipCache cache(cacheDir.string());
    Load(recipe, &cache);
    const auto files = CacheFiles(cacheDir);
    ASSERT_EQ(files.size(), 1u) << c.what;
    std::string bytes;
    {
      std::ifstream in(files[0], std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    c.damage(bytes);
    std::ofstream(files[0], std::ios::binary | std::ios::trunc) << bytes;

    Log::Clear();
    auto again = Load(recipe, &cache);
    ASSERT_TRUE(again) << c.what;
    EXPECT_EQ(again->samples(), rendered->samples()) << c.what;
    EXPECT_TRUE(Logged("warning: audio cache: " + files[0].string() +
                       " (audio/beep.json) is "
                       "damaged"))
        << c.what;
    // The damaged file made way for a good one, which the next load takes without a word.
    Log::Clear();
    auto third = Load(recipe, &cache);
    ASSERT_TRUE(third) << c.what;
    EXPECT_EQ(third->samples(), rendered->samples()) << c.what;
    EXPECT_TRUE(Log::Lines().empty()) << c.what << ": " << Log::Lines().front();
    EXPECT_EQ(CacheFiles(cacheDir).size(), 1u) << c.what;
  }
}

TEST_F(ClipCacheTest, ChangedRecipeMissesAndLayoutDoesNot) {
  const ClipCache cache((dir / "cache").string());
  auto original = Load(WriteRecipe(kRecipe), &cache);
  // Same members, other layout and order: the same clip, no new file.
  auto relaid = Load(WriteRecipe(R"({"voices": [{"length": 0.2, "duty": 0.25, "freq": 330,
      "wave": "square"}, {"lowpass": 3000, "length": 0.1, "start": 0.05, "wave": "noise"}],
      "volume": 0.3, "seed": 5})"),
                     &cache);
  EXPECT_EQ(relaid->samples(), original->samples());
  EXPECT_EQ(CacheFiles(dir / "cache").size(), 1u);

  // Any value changed: a new render under a new name, the old file left as it was.
  struct Case {
    const char* what;
    const char* recipe;
  };
  const Case cases[] = {
      {"pitch",
       R"({"volume": 0.3, "seed": 5, "voices": [{"wave": "square", "freq": 331, "duty": 0.25,
          "length": 0.2}, {"wave": "noise", "start": 0.05, "length": 0.1, "lowpass": 3000}]})"},
      {"seed",
       R"({"volume": 0.3, "seed": 6, "voices": [{"wave": "square", "freq": 330, "duty": 0.25,
          "length": 0.2}, {"wave": "noise", "start": 0.05, "length": 0.1, "lowpass": 3000}]})"},
      {"sample rate",
       R"({"volume": 0.3, "seed": 5, "sampleRate": 22050, "voices": [{"wave": "square",
          "freq": 330, "duty": 0.25, "length": 0.2}, {"wave": "noise", "start": 0.05,
          "length": 0.1, "lowpass": 3000}]})"},
  };
  std::size_t files = 1;
  for (const Case& c : cases) {
    auto changed = Load(WriteRecipe(c.recipe), &cache);
    auto fresh = Load(WriteRecipe(c.recipe), nullptr);
    ASSERT_TRUE(changed && fresh) << c.what;
    EXPECT_EQ(changed->samples(), fresh->samples()) << c.what;
    EXPECT_NE(changed->samples(), original->samples()) << c.what;
    EXPECT_EQ(CacheFiles(dir / "cache").size(), ++files) << c.what;
  }

  // The channels count too (as do the synth's version and the rate).
  SynthRecipe parsed;
  std::string error;
  ASSERT_TRUE(SynthRecipe::Parse(nlohmann::json::parse(kRecipe), "x", parsed, error));
  const std::string text = nlohmann::json::parse(kRecipe).dump();
  EXPECT_EQ(ClipKey::For(text, parsed).hex().size(), 32u);
  SynthRecipe stereo = parsed;
  stereo.channels = 2;
  EXPECT_NE(ClipKey::For(text, stereo), ClipKey::For(text, parsed));
}

TEST_F(ClipCacheTest, UnwritableFolderRendersInMemory) {
  const fs::path recipe = WriteRecipe(kRecipe);
  auto rendered = Load(recipe, nullptr);
  // The data dir is a file: no folder can be made under it.
  std::ofstream(dir / "data") << "not a folder";
  const ClipCache cache((dir / "data" / "cache" / "audio").string());
  for (int i = 0; i < 3; ++i) {
    auto clip = Load(recipe, &cache);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->samples(), rendered->samples());
  }
  int said = 0;
  for (const std::string& line : Log::Lines())
    if (line.find("audio cache: cannot write in") != std::string::npos) ++said;
  EXPECT_EQ(said, 1) << "told once, not at every sound";

  // With no cache folder at all, nothing is written anywhere and nothing is said.
  Log::Clear();
  const ClipCache none("");
  EXPECT_EQ(Load(recipe, &none)->samples(), rendered->samples());
  EXPECT_TRUE(Log::Lines().empty());
}

TEST_F(ClipCacheTest, WorldLoaderUsesTheCacheFolder) {
  fs::create_directories(dir / "content" / "audio");
  std::ofstream(dir / "content" / "audio" / "beep.json") << kRecipe;
  std::vector<std::int16_t> first;
  for (int run = 0; run < 2; ++run) {
    World world;
    InstallAudioLoaders(world, (dir / "content").string(), (dir / "cache").string());
    std::string error;
    auto clip = world.assets().Get<AudioClip>("audio/beep", error);
    ASSERT_TRUE(clip) << error;
    if (run == 0) first = clip->samples();
    EXPECT_EQ(clip->samples(), first);
    EXPECT_EQ(CacheFiles(dir / "cache").size(), 1u);
  }
}

// Music-length clips from the cache are kept in the cache file while nothing plays them: the
// clip knows its length at once, and its samples (the same ones a render gives) are read back
// while held, also after the cache file has been deleted meanwhile.
TEST_F(ClipCacheTest, LongClipsAreReadBackOnlyWhileHeld) {
  const fs::path recipe = WriteRecipe(kLong);
  std::string error;
  const auto rendered = Synth::FromJson(nlohmann::json::parse(kLong), "audio/beep.json", error);
  ASSERT_TRUE(rendered) << error;
  const ClipCache cache((dir / "cache").string());

  // The first load renders and stores it; the second finds it. Both read it back the same.
  for (const char* run : {"rendered", "from the cache"}) {
    auto clip = Load(recipe, &cache);
    ASSERT_TRUE(clip->onDemand()) << run;
    EXPECT_FALSE(clip->samplesInMemory()) << run;
    EXPECT_EQ(clip->frames(), rendered->frames()) << run;
    EXPECT_EQ(clip->channels(), rendered->channels()) << run;
    {
      const auto samples = clip->Acquire();
      ASSERT_TRUE(samples) << run;
      EXPECT_TRUE(*samples == rendered->samples()) << run;
      EXPECT_TRUE(clip->samplesInMemory()) << run;
      EXPECT_EQ(clip->Acquire(), samples) << run << ": a second holder shares them";
    }
    EXPECT_FALSE(clip->samplesInMemory()) << run << ": let go with the last holder";
  }

  // The cache may be deleted at any time: the clip renders and stores its samples again.
  auto clip = Load(recipe, &cache);
  fs::remove_all(dir / "cache");
  const auto again = clip->Acquire();
  ASSERT_TRUE(again);
  EXPECT_TRUE(*again == rendered->samples());
  EXPECT_EQ(CacheFiles(dir / "cache").size(), 1u);

  // Short clips, and every clip without a cache to read back from, stay in memory.
  const ClipCache none("");
  EXPECT_FALSE(Load(recipe, &none)->onDemand());
  EXPECT_FALSE(Load(WriteRecipe(kRecipe), &cache)->onDemand());
  EXPECT_FALSE(Load(WriteRecipe(kRecipe), &cache)->onDemand()) << "a short clip from the cache";
}

// Without threads (the browser's way) a long clip is not rendered on load, which would hold up
// the game's start: it knows its length at once, and is rendered and stored when first played.
TEST_F(ClipCacheTest, WithoutThreadsALongClipIsRenderedWhenFirstPlayed) {
  const fs::path recipe = WriteRecipe(kLong);
  std::string error;
  const auto rendered = Synth::FromJson(nlohmann::json::parse(kLong), "audio/beep.json", error);
  ASSERT_TRUE(rendered) << error;
  const ClipCache cache((dir / "cache").string());
  BetweenFrames::SetActive(true);
  auto clip = Load(recipe, &cache);
  auto effect = Load(WriteRecipe(kRecipe), &cache);
  BetweenFrames::SetActive(false);
  EXPECT_FALSE(effect->onDemand()) << "an effect must start at once: it is made on load";
  ASSERT_TRUE(clip->onDemand());
  EXPECT_EQ(clip->frames(), rendered->frames());
  ASSERT_EQ(CacheFiles(dir / "cache").size(), 1u) << "only the effect is made on load";
  const auto samples = clip->Acquire();
  ASSERT_TRUE(samples);
  EXPECT_TRUE(*samples == rendered->samples());
  EXPECT_EQ(CacheFiles(dir / "cache").size(), 2u) << "played once, the clip is kept";
}

// The length of a clip without rendering it: a loop's beats, a duration, or the last note's end.
TEST(SynthFramesTest, TheLengthIsTheRenderedOnes) {
  for (const char* text : {kRecipe, kLong,
                           R"({"channels": 2, "tempo": 120, "loop": true, "beats": 4, "tracks": [
                               {"instrument": [{"wave": "sine"}], "notes": ["C4:1 E4:3"]}]})",
                           R"({"voices": [{"wave": "sine", "freq": 200, "start": 0.3,
                               "length": 0.2, "envelope": {"release": 0.4}}]})"}) {
    SynthRecipe recipe;
    std::string error;
    ASSERT_TRUE(SynthRecipe::Parse(nlohmann::json::parse(text), "x.json", recipe, error)) << error;
    EXPECT_EQ(Synth::Frames(recipe), Synth::Render(recipe, "x.json")->frames()) << text;
  }
}

// A loop of a music-length clip can be played from its cache file a block at a time: the
// stream gives the rendered samples and starts again at the end, holds none of them in
// memory, keeps reading when the file is deleted meanwhile, and a damaged file gives no
// stream (it is logged and deleted, and the clip reads back by rendering again).
TEST_F(ClipCacheTest, AStreamOfALongClipReadsItsSamplesRoundAndRound) {
  const fs::path recipe = WriteRecipe(kLong);
  std::string error;
  const auto rendered = Synth::FromJson(nlohmann::json::parse(kLong), "audio/beep.json", error);
  ASSERT_TRUE(rendered) << error;
  const AudioClip::Samples& want = rendered->samples();
  const ClipCache cache((dir / "cache").string());
  const auto clip = Load(recipe, &cache);
  ASSERT_TRUE(clip->streamable());

  std::unique_ptr<ClipStream> stream = clip->OpenStream();
  ASSERT_TRUE(stream);
  EXPECT_FALSE(clip->samplesInMemory());
  const std::size_t channels = static_cast<std::size_t>(clip->channels());
  std::vector<std::int16_t> block(999 * channels);  // no whole number of blocks per round
  std::size_t at = 0, mismatches = 0;
  while (at < want.size() * 3 / 2) {
    ASSERT_TRUE(stream->Read(block.data(), 999));
    for (std::int16_t v : block) mismatches += v != want[at++ % want.size()];
  }
  EXPECT_EQ(mismatches, 0u);

  fs::remove_all(dir / "cache");
  ASSERT_TRUE(stream->Read(block.data(), 999)) << "the open file outlives its name";
  EXPECT_EQ(block[0], want[at % want.size()]);
  stream.reset();
  EXPECT_FALSE(clip->OpenStream()) << "no file, no stream";

  // Rendered and stored again, then one sample changed on disk.
  ASSERT_TRUE(clip->Acquire());
  const auto files = CacheFiles(dir / "cache");
  ASSERT_EQ(files.size(), 1u);
  {
    std::fstream f(files[0], std::ios::binary | std::ios::in | std::ios::out);
    f.seekg(-100, std::ios::end);
    const char c = static_cast<char>(f.get());
    f.seekp(-100, std::ios::end);
    f.put(static_cast<char>(c ^ 0x5a));
  }
  Log::Clear();
  EXPECT_FALSE(clip->OpenStream());
  EXPECT_TRUE(
      Logged("warning: audio cache: " + files[0].string() + " (audio/beep.json) is damaged"));
  EXPECT_FALSE(fs::exists(files[0]));
}

// The folder stays within its budget: what was used longest ago goes first, a clip read back
// counts as used, and temporary files a killed run left behind go once they are old.
TEST_F(ClipCacheTest, PruneKeepsTheLastUsedWithinTheBudget) {
  const fs::path cacheDir = dir / "cache";
  const ClipCache cache(cacheDir.string());
  const fs::path recipe = WriteRecipe(kRecipe);
  Load(recipe, &cache);  // rendered and stored
  ASSERT_EQ(CacheFiles(cacheDir).size(), 1u);
  const fs::path real = CacheFiles(cacheDir).front();
  const auto realBytes = fs::file_size(real);

  const auto now = fs::file_time_type::clock::now();
  auto make = [&](const std::string& name, std::chrono::hours age) {
    const fs::path p = cacheDir / name;
    std::ofstream(p, std::ios::binary) << std::string(static_cast<std::size_t>(realBytes), 'x');
    fs::last_write_time(p, now - age);
    return p;
  };
  const fs::path newer = make("aaaa.clip", std::chrono::hours(2));
  const fs::path older = make("bbbb.clip", std::chrono::hours(3));
  const fs::path deadTemp = make("cccc.clip.tmp99-0", std::chrono::hours(5));
  const fs::path liveTemp = make("dddd.clip.tmp98-0", std::chrono::hours(0));
  const fs::path other = make("notes.txt", std::chrono::hours(9));
  // The real clip was last used long ago, then is read back: that makes it the newest.
  fs::last_write_time(real, now - std::chrono::hours(8));
  Load(recipe, &cache);

  EXPECT_EQ(cache.Prune(2 * realBytes), 2u);
  EXPECT_TRUE(fs::exists(real));
  EXPECT_TRUE(fs::exists(newer));
  EXPECT_FALSE(fs::exists(older));
  EXPECT_FALSE(fs::exists(deadTemp));
  EXPECT_TRUE(fs::exists(liveTemp));
  EXPECT_TRUE(fs::exists(other));  // not the cache's
  EXPECT_EQ(cache.Prune(2 * realBytes), 0u);
  EXPECT_EQ(ClipCache("").Prune(0), 0u);  // no folder: nothing to do
}
