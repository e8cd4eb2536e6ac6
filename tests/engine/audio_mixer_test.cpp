// The SDL2_mixer backend on SDL's dummy driver: real channels, the switch, one device at a time,
// music streamed a block at a time.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/clip_stream.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

using namespace eng;

namespace {

// A quiet tone of `seconds`, at a rate and layout the device has to convert.
Asset<AudioClip> Tone(double seconds, int rate = 22050, int channels = 1) {
  std::vector<std::int16_t> s;
  const int frames = static_cast<int>(seconds * rate);
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      s.push_back(static_cast<std::int16_t>(3000 * std::sin(i * 0.05)));
  return {"audio/tone", std::make_shared<AudioClip>(std::move(s), rate, channels)};
}

class AudioMixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // No sound card on test machines: the dummy driver consumes audio in real time.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioListener::SetVolume(1);
    world = std::make_unique<World>();
    audio = &world->EnsureSubsystem<AudioSystem>();
  }
  void TearDown() override { world.reset(); }

  AudioSource* MakeSource(const char* name, Asset<AudioClip> clip, bool loop = false) {
    auto* s = world->CreateObject(name)->AddComponent<AudioSource>();
    s->clip = std::move(clip);
    s->loop = loop;
    return s;
  }
  // Runs frames in step with the wall clock until `done` holds or `seconds` have passed.
  template <class F>
  bool RunUntil(F done, double seconds) {
    const Uint64 start = SDL_GetTicks64();
    while (!done()) {
      if (SDL_GetTicks64() - start > seconds * 1000) return false;
      SDL_Delay(5);
      world->Frame(0.005);
    }
    return true;
  }

  std::unique_ptr<World> world;
  AudioSystem* audio = nullptr;
};

}  // namespace

TEST_F(AudioMixerTest, PlaysOnDeviceChannelsUntilTheSoundEnds) {
  ASSERT_TRUE(audio->OpenDevice());
  EXPECT_TRUE(audio->deviceOpen());
  EXPECT_STREQ(audio->backend().name(), "mixer");

  AudioSource* shot = MakeSource("Shot", Tone(0.05));
  AudioSource* music = MakeSource("Music", Tone(0.05, 48000, 2), true);
  shot->Play();
  music->Play();
  EXPECT_EQ(Mix_Playing(-1), 2);
  EXPECT_TRUE(RunUntil([&] { return !shot->isPlaying(); }, 3.0)) << "the one-shot never ended";
  EXPECT_TRUE(music->isPlaying());  // a loop outlives its clip's length

  music->Pause();
  EXPECT_EQ(Mix_Paused(-1), 1);
  EXPECT_FALSE(music->isPlaying());
  music->UnPause();
  EXPECT_EQ(Mix_Paused(-1), 0);
  music->Stop();
  EXPECT_EQ(Mix_Playing(-1), 0);
  EXPECT_FALSE(music->isPlaying());
}

TEST_F(AudioMixerTest, ChannelVolumeIsSourceTimesListener) {
  ASSERT_TRUE(audio->OpenDevice());
  AudioSource* music = MakeSource("Music", Tone(1), true);
  music->setVolume(0.5f);
  music->Play();
  AudioListener::SetVolume(0.5f);
  world->Frame(0.01);
  // Only one channel plays; its volume is 0.25 of the mixer's full volume.
  int found = -1;
  for (int c = 0; c < Mix_AllocateChannels(-1); ++c)
    if (Mix_Playing(c)) found = c;
  ASSERT_GE(found, 0);
  EXPECT_EQ(Mix_Volume(found, -1), MIX_MAX_VOLUME / 4);
}

TEST_F(AudioMixerTest, SoundsPlayingWhenTheDeviceOpensCarryOnThere) {
  AudioSource* music = MakeSource("Music", Tone(0.5), true);
  AudioSource* paused = MakeSource("Paused", Tone(0.5), true);
  music->Play();
  paused->Play();
  paused->Pause();
  ASSERT_TRUE(audio->OpenDevice());
  EXPECT_TRUE(music->isPlaying());
  EXPECT_FALSE(paused->isPlaying());
  EXPECT_EQ(Mix_Playing(-1), 1);
  EXPECT_TRUE(audio->OpenDevice());  // already open: nothing changes
  EXPECT_EQ(Mix_Playing(-1), 1);
}

TEST_F(AudioMixerTest, OneDeviceAtATimeAndClosedWithItsWorld) {
  ASSERT_TRUE(audio->OpenDevice());
  {
    World second;
    AudioSystem& other = second.EnsureSubsystem<AudioSystem>();
    EXPECT_FALSE(other.OpenDevice());
    EXPECT_STREQ(other.backend().name(), "silent");
    world->MakeCurrent();
  }
  world.reset();
  int rate = 0, channels = 0;
  Uint16 format = 0;
  EXPECT_EQ(Mix_QuerySpec(&rate, &format, &channels), 0);
  World third;
  EXPECT_TRUE(third.EnsureSubsystem<AudioSystem>().OpenDevice());
}

TEST_F(AudioMixerTest, NoDeviceLeavesTheSystemSilentAndWorking) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  EXPECT_FALSE(audio->OpenDevice());
  EXPECT_STREQ(audio->backend().name(), "silent");
  AudioSource* shot = MakeSource("Shot", Tone(0.05));
  shot->Play();
  EXPECT_TRUE(shot->isPlaying());
}

TEST_F(AudioMixerTest, ClipsInTheDeviceFormatAreNotCopied) {
  ASSERT_TRUE(audio->OpenDevice());
  int rate = 0, channels = 0;
  Uint16 format = 0;
  ASSERT_NE(Mix_QuerySpec(&rate, &format, &channels), 0);
  ASSERT_EQ(format, AUDIO_S16SYS);
  // The music's layout: the mixer reads the clip's own samples. Anything else is converted
  // into a chunk of the device's layout.
  const Asset<AudioClip> music = Tone(0.5, rate, channels);
  const Asset<AudioClip> effect = Tone(0.3, 22050, 1);
  MakeSource("Music", music, true)->Play();
  MakeSource("Effect", effect, true)->Play();
  std::vector<const Mix_Chunk*> chunks;
  for (int c = 0; c < Mix_AllocateChannels(-1); ++c)
    if (Mix_Playing(c)) chunks.push_back(Mix_GetChunk(c));
  ASSERT_EQ(chunks.size(), 2u);
  const void* musicData = music->samples().data();
  const Mix_Chunk* shared = chunks[0]->abuf == musicData ? chunks[0] : chunks[1];
  const Mix_Chunk* converted = shared == chunks[0] ? chunks[1] : chunks[0];
  EXPECT_EQ(static_cast<const void*>(shared->abuf), musicData);
  EXPECT_EQ(shared->alen, music->samples().size() * sizeof(std::int16_t));
  EXPECT_NE(static_cast<const void*>(converted->abuf),
            static_cast<const void*>(effect->samples().data()));
  EXPECT_NEAR(converted->alen, 0.3 * rate * channels * sizeof(std::int16_t), 64);
}

// A clip read back on demand (the music) is in memory while a voice plays it and goes back to
// its file once no voice does, to be read again for the next play.
TEST_F(AudioMixerTest, OnDemandClipsAreHeldOnlyWhilePlayed) {
  ASSERT_TRUE(audio->OpenDevice());
  const Asset<AudioClip> tone = Tone(0.5, 44100, 2);
  int reads = 0;
  auto onDemand = std::make_shared<AudioClip>(tone->frames(), 44100, 2, [&] {
    ++reads;
    return std::make_shared<const AudioClip::Samples>(tone->samples());
  });
  AudioSource* music = MakeSource("Music", {"audio/music", onDemand}, true);
  EXPECT_FALSE(onDemand->samplesInMemory());
  music->Play();
  EXPECT_EQ(reads, 1);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_TRUE(onDemand->samplesInMemory());
  world->Frame(0.01);
  EXPECT_TRUE(onDemand->samplesInMemory()) << "still playing";
  music->Stop();
  world->Frame(0.01);
  EXPECT_FALSE(onDemand->samplesInMemory());
  music->Play();
  EXPECT_EQ(reads, 2) << "read back for the next play";
  EXPECT_TRUE(music->isPlaying());
}

// A loop of an on-demand clip that can be streamed (the music) is read a block at a time as
// the device plays it: none of its samples are held, the device hears them in order and round
// again, and stopping the voice closes the stream.
TEST_F(AudioMixerTest, ALoopOfAStreamableClipPlaysFromItsStream) {
  ASSERT_TRUE(audio->OpenDevice());
  int rate = 0, channels = 0;
  Uint16 format = 0;
  ASSERT_NE(Mix_QuerySpec(&rate, &format, &channels), 0);
  // A ramp with a value of its own in every frame, so what the device hears tells where in the
  // clip it is.
  const std::size_t frames = static_cast<std::size_t>(rate / 10);
  AudioClip::Samples ramp;
  for (std::size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      ramp.push_back(static_cast<std::int16_t>(static_cast<int>(i) * 3 + c - 15000));

  struct Counts {
    int reads = 0, opens = 0, closes = 0;
  } counts;
  class RampStream : public ClipStream {
   public:
    RampStream(const AudioClip::Samples& s, Counts& n) : s_(s), n_(n) {}
    ~RampStream() override { ++n_.closes; }
    bool Read(std::int16_t* out, std::size_t frames) override {
      const std::size_t values = frames * 2;
      for (std::size_t i = 0; i < values; ++i) out[i] = s_[at_++ % s_.size()];
      return true;
    }

   private:
    const AudioClip::Samples& s_;
    Counts& n_;
    std::size_t at_ = 0;
  };
  ASSERT_EQ(channels, 2) << "the stream above writes two channels a frame";
  auto clip = std::make_shared<AudioClip>(
      frames, rate, channels,
      [&] {
        ++counts.reads;
        return std::make_shared<const AudioClip::Samples>(ramp);
      },
      [&]() -> std::unique_ptr<ClipStream> {
        ++counts.opens;
        return std::make_unique<RampStream>(ramp, counts);
      });

  struct Heard {
    std::mutex mutex;
    std::vector<std::int16_t> values;
  } heard;
  Mix_SetPostMix(
      [](void* data, Uint8* stream, int bytes) {
        auto* h = static_cast<Heard*>(data);
        const auto* v = reinterpret_cast<const std::int16_t*>(stream);
        std::lock_guard<std::mutex> lock(h->mutex);
        h->values.insert(h->values.end(), v, v + bytes / 2);
      },
      &heard);
  AudioSource* music = MakeSource("Music", {"audio/music", clip}, true);
  music->Play();
  EXPECT_EQ(counts.opens, 1);
  EXPECT_EQ(counts.reads, 0);
  EXPECT_FALSE(clip->samplesInMemory());
  EXPECT_TRUE(RunUntil(
      [&] {
        std::lock_guard<std::mutex> lock(heard.mutex);
        return heard.values.size() > 3 * ramp.size();
      },
      5.0));
  music->Stop();
  EXPECT_EQ(counts.closes, 1) << "the stream is closed with its voice";
  Mix_SetPostMix(nullptr, nullptr);

  // From the first sound on (the channel may start with a block of silence), the clip in order,
  // round and round.
  std::lock_guard<std::mutex> lock(heard.mutex);
  const auto& v = heard.values;
  std::size_t start = 0;
  while (start < v.size() && v[start] == 0) ++start;
  ASSERT_LT(start + 2 * ramp.size(), v.size());
  std::size_t mismatches = 0;
  for (std::size_t i = start; i < v.size(); ++i)
    mismatches += v[i] != ramp[(i - start) % ramp.size()];
  EXPECT_EQ(mismatches, 0u);
}
