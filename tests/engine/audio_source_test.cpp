// Audio sources on the silent backend: real-time state, listener volume, removal and dumps.
#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

using namespace eng;

namespace {

// A clip of `seconds` at 1000 Hz: long enough to tell frames apart, cheap to make.
Asset<AudioClip> ClipOf(double seconds) {
  const auto frames = static_cast<std::size_t>(seconds * 1000);
  return {"audio/test",
          std::make_shared<AudioClip>(std::vector<std::int16_t>(frames, 1000), 1000, 1)};
}

// Frame times are powers of two so that summed frame times land exactly on clip lengths.
constexpr double kDt = 0.125;

class AudioSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AudioListener::SetVolume(1);
    Log::Clear();
    object = world.CreateObject("Speaker");
    source = object->AddComponent<AudioSource>();
    source->clip = ClipOf(0.5);
  }
  void TearDown() override { AudioListener::SetVolume(1); }

  void Frames(int n, double dt = kDt) {
    for (int i = 0; i < n; ++i) world.Frame(dt);
  }
  AudioBackend& backend() { return world.EnsureSubsystem<AudioSystem>().backend(); }

  World world;
  Object* object = nullptr;
  AudioSource* source = nullptr;
};

}  // namespace

TEST_F(AudioSourceTest, StartsSilentAndPlaysForTheClipsLengthInRealTime) {
  EXPECT_STREQ(backend().name(), "silent");
  struct Case {
    float timeScale;
    double dt;
    int framesStillPlaying;  // frames after which it still plays; one more ends it
  };
  // Game time stopped or slowed changes nothing; a long stall counts in full (no 1/3 s cap).
  for (const Case& c : {Case{1, kDt, 3}, Case{0, kDt, 3}, Case{0.25f, kDt, 3}, Case{1, 0.25, 1}}) {
    world.time().timeScale = c.timeScale;
    EXPECT_FALSE(source->isPlaying());
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    Frames(c.framesStillPlaying, c.dt);
    EXPECT_TRUE(source->isPlaying()) << "time scale " << c.timeScale;
    EXPECT_NEAR(source->time(), c.framesStillPlaying * c.dt, 1e-6);
    Frames(1, c.dt);
    EXPECT_FALSE(source->isPlaying()) << "time scale " << c.timeScale;
    EXPECT_EQ(source->time(), 0.0f);
    EXPECT_EQ(backend().voiceCount(), 0u);
  }
  source->clip = ClipOf(2);
  source->Play();
  Frames(1, 1.0);
  EXPECT_NEAR(source->time(), 1.0, 1e-6);
}

TEST_F(AudioSourceTest, LoopPlaysUntilStoppedAndItsTimeWraps) {
  source->loop = true;
  source->Play();
  Frames(10);  // 1.25 s: two and a half times round
  EXPECT_TRUE(source->isPlaying());
  EXPECT_NEAR(source->time(), 0.25, 1e-6);
  source->Stop();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(source->time(), 0.0f);
  Frames(1);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, PauseFreezesAndUnPauseCarriesOn) {
  source->Play();
  Frames(2);
  source->Pause();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(source->isPaused());
  Frames(20);
  EXPECT_TRUE(source->isPaused());
  EXPECT_NEAR(source->time(), 0.25, 1e-6);
  source->UnPause();
  EXPECT_TRUE(source->isPlaying());
  Frames(1);
  EXPECT_TRUE(source->isPlaying());
  Frames(1);  // 0.25 before the pause + 0.25 after it: the clip is over
  EXPECT_FALSE(source->isPlaying());
  EXPECT_FALSE(source->isPaused());
}

TEST_F(AudioSourceTest, StopEndsForGoodAndPlayAlwaysRestarts) {
  // Stopped: a later UnPause or Pause does not bring it back.
  source->Play();
  Frames(1);
  source->Stop();
  source->UnPause();
  source->Pause();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_FALSE(source->isPaused());

  // Play while playing starts from the beginning, with one voice only.
  source->Play();
  Frames(3);
  source->Play();
  EXPECT_EQ(source->time(), 0.0f);
  EXPECT_EQ(backend().voiceCount(), 1u);
  Frames(3);
  EXPECT_TRUE(source->isPlaying());  // would have ended at 0.5 s without the restart

  // Play while paused starts from the beginning too, and plays.
  source->Pause();
  source->Play();
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(source->time(), 0.0f);
}

TEST_F(AudioSourceTest, ListenerVolumeScalesEverySource) {
  Object* other = world.CreateObject("Music");
  auto* music = other->AddComponent<AudioSource>();
  music->clip = ClipOf(10);
  music->loop = true;
  music->setVolume(0.3f);
  source->setVolume(0.8f);
  source->clip = ClipOf(10);
  source->Play();
  music->Play();
  AudioSystem& audio = world.EnsureSubsystem<AudioSystem>();

  struct Case {
    float listener;
    bool muteEffect;
    float effect;
    float musicHeard;
  };
  for (const Case& c :
       {Case{0.5f, false, 0.4f, 0.15f}, Case{0, false, 0, 0}, Case{1, false, 0.8f, 0.3f},
        Case{1, true, 0, 0.3f}, Case{7, false, 0.8f, 0.3f}, Case{-2, false, 0, 0}}) {
    AudioListener::SetVolume(c.listener);
    source->mute = c.muteEffect;
    Frames(1);
    EXPECT_FLOAT_EQ(source->effectiveVolume(), c.effect) << c.listener;
    EXPECT_FLOAT_EQ(backend().Volume(audio.VoiceOf(*source)), c.effect) << c.listener;
    EXPECT_FLOAT_EQ(backend().Volume(audio.VoiceOf(*music)), c.musicHeard) << c.listener;
    // Silence is not stopping: both go on playing, and the source volumes stay as set.
    EXPECT_TRUE(source->isPlaying());
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FLOAT_EQ(music->volume(), 0.3f);
  }
  // A source's own volume reaches its voice at once, clamped to [0, 1].
  AudioListener::SetVolume(1);
  for (float v : {1.5f, -0.5f, 0.6f}) {
    music->setVolume(v);
    EXPECT_FLOAT_EQ(backend().Volume(audio.VoiceOf(*music)), std::clamp(v, 0.0f, 1.0f));
  }
}

TEST_F(AudioSourceTest, RemovingOrDeactivatingAPlayingSourceStopsIt) {
  source->loop = true;
  source->Play();
  Frames(1);
  object->SetActive(false);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(backend().voiceCount(), 0u);

  object->SetActive(true);
  source->Play();
  world.Destroy(source);
  Frames(1);
  EXPECT_EQ(backend().voiceCount(), 0u);

  // The whole object going takes its sources' sounds with it, children's included.
  Object* parent = world.CreateObject("Bullet");
  Object* child = world.CreateObject("Splash", parent);
  for (Object* o : {parent, child}) {
    auto* s = o->AddComponent<AudioSource>();
    s->clip = ClipOf(5);
    s->Play();
  }
  EXPECT_EQ(backend().voiceCount(), 2u);
  world.Destroy(parent);
  Frames(1);
  EXPECT_EQ(backend().voiceCount(), 0u);
}

TEST_F(AudioSourceTest, PlayOnAwakePlaysTheFirstTimeItIsEnabledOnly) {
  Object* holder = world.CreateObject("Holder");
  holder->SetActive(false);
  auto* s = holder->AddComponent<AudioSource>();
  s->clip = ClipOf(5);
  s->playOnAwake = true;
  EXPECT_FALSE(s->isPlaying());  // inactive objects make no sound
  holder->SetActive(true);
  EXPECT_TRUE(s->isPlaying());
  holder->SetActive(false);
  holder->SetActive(true);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, PlayIsRefusedWithoutAClipOrWhileInactive) {
  source->clip = {};
  source->Play();
  source->Play();
  EXPECT_FALSE(source->isPlaying());
  ASSERT_EQ(Log::Lines().size(), 1u);  // said once, not on every shot
  EXPECT_NE(Log::Lines()[0].find("'Speaker'"), std::string::npos);

  source->clip = ClipOf(1);
  for (bool objectActive : {false, true}) {
    object->SetActive(objectActive);
    source->SetEnabled(false);
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(backend().voiceCount(), 0u);
  }
  source->SetEnabled(true);
  source->Play();
  EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioSourceTest, DumpShowsClipVolumeAndPlayingAndOperationsWorkByName) {
  const TypeInfo* type = source->type();
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->name, "AudioSource");
  auto field = [&](const char* name) { return type->field(name)->get(*source); };
  PlainReader reader;
  ASSERT_TRUE(type->operation("Play")->call(*source, Json::array(), reader));
  source->setVolume(0.5f);
  Frames(1);
  EXPECT_EQ(field("clip"), "audio/test");
  EXPECT_EQ(field("volume"), 0.5);
  EXPECT_EQ(field("isPlaying"), true);
  EXPECT_EQ(field("time"), 0.125);

  // Writing isPlaying is refused with a log line: content cannot start or stop sounds by it.
  ASSERT_TRUE(type->field("isPlaying")->set(*source, false, reader));
  EXPECT_TRUE(source->isPlaying());
  EXPECT_FALSE(Log::Lines().empty());

  for (const char* op : {"Pause", "UnPause", "Stop"})
    ASSERT_TRUE(type->operation(op)->call(*source, Json::array(), reader)) << op;
  EXPECT_EQ(field("isPlaying"), false);
}

TEST_F(AudioSourceTest, ListenerComponentShowsTheGlobalVolume) {
  auto* listener = object->AddComponent<AudioListener>();
  AudioListener::SetVolume(0.25f);
  PlainReader reader;
  const FieldInfo* volume = listener->type()->field("volume");
  ASSERT_NE(volume, nullptr);
  EXPECT_EQ(volume->get(*listener), 0.25);
  ASSERT_TRUE(volume->set(*listener, 1, reader));
  EXPECT_EQ(AudioListener::Volume(), 1.0f);
}
