// The audio manager on the silent backend: its content template, the cross-fade, the music and
// sound switches against the profile, the effect cues, the duck, the fire fade, the listener.
#include "game/services/audio_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio_loaders.h"
#include "engine/content/content_library.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/device/data_dir.h"
#include "game/play/bird.h"
#include "game/play/bird_controller.h"
#include "game/play/game_controller.h"
#include "game/profile/data.h"
#include "tests/engine/storage_scratch_dir.h"

namespace skybird {
namespace {

using eng::AudioListener;
using eng::AudioSource;

constexpr double kDt = 0.01;
// One cross-fade step is 0.01 of volume; a check mid-way may fall either side of a step.
constexpr float kStep = 0.011f;

class AudioManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AudioListener::SetVolume(1);
    eng::Log::Clear();
    eng::InstallAudioLoaders(world, SKYBIRD_TEST_CONTENT_DIR);
    std::string error;
    eng::TemplateRef tmpl = content.GetTemplate("AudioManager", error);
    ASSERT_TRUE(tmpl) << error;
    eng::Object* o = world.Instantiate(tmpl);
    ASSERT_NE(o, nullptr);
    audio = o->GetComponent<AudioManager>();
    ASSERT_NE(audio, nullptr);
  }
  void TearDown() override { AudioListener::SetVolume(1); }

  void Run(double seconds) {
    for (long n = std::lround(seconds / kDt); n > 0; --n) world.Frame(kDt);
  }
  // The profile, loaded as on a fresh install (sound and music on); the store lives in `dir`.
  Data& StartProfile() {
    eng::DataDir::SetCurrent(dir.path().string());
    Data* data = world.CreateObject("Data")->AddComponent<Data>();
    data->StartGame();
    return *data;
  }
  // The source a registered field of the manager names, found as content and dumps see it.
  AudioSource* SourceNamedBy(const std::string& field) {
    const eng::FieldInfo* f = audio->type()->field(field);
    if (!f) return nullptr;
    const eng::Json path = f->get(*audio);
    if (!path.is_string()) return nullptr;
    eng::Object* o = world.FindByPath(path.get<std::string>());
    return o ? o->GetComponent<AudioSource>() : nullptr;
  }
  bool CallByName(const std::string& operation, const eng::Json& args = eng::Json::array()) {
    const eng::OperationInfo* op = audio->type()->operation(operation);
    eng::PlainReader reader;
    return op && op->call(*audio, args, reader);
  }

  skybird_test::ScratchDir dir;
  eng::World world;
  eng::ContentLibrary content{SKYBIRD_TEST_CONTENT_DIR};
  AudioManager* audio = nullptr;
};

TEST_F(AudioManagerTest, TemplateSetsEverySourceAndSurvivesSceneLoads) {
  for (const char* field : {"onCollisionAS", "thugLifeAS", "bubbleAS", "collectAS", "kepkaAS",
                            "fireAS", "winAS", "finishAS", "starCollectAS", "menu", "game"}) {
    AudioSource* s = SourceNamedBy(field);
    ASSERT_NE(s, nullptr) << field;
    EXPECT_TRUE(s->clip) << field << " has no clip";
  }
  EXPECT_TRUE(audio->menu->loop);
  EXPECT_TRUE(audio->game->loop);
  ASSERT_FALSE(audio->collisionsClips.empty());
  for (const auto& clip : audio->collisionsClips) EXPECT_TRUE(clip) << clip.name;

  EXPECT_TRUE(audio->currentAudioSource == audio->menu.get());
  EXPECT_TRUE(audio->mainAudioListener == audio->object().GetComponent<AudioListener>());
  EXPECT_TRUE(audio->object().survivesLoads());
  EXPECT_EQ(AudioManager::Instance(), audio);
  for (const std::string& line : eng::Log::Lines()) ADD_FAILURE() << line;
}

TEST_F(AudioManagerTest, ToGameFadesInRealTimeAndEndsWithTheOldTrackStopped) {
  AudioSource& menu = *audio->menu;
  AudioSource& game = *audio->game;
  menu.setVolume(0.3f);
  menu.Play();
  world.time().timeScale = 0;  // a result window stops game time; the fade goes on

  audio->ToGame();
  EXPECT_TRUE(audio->currentAudioSource == &game);
  EXPECT_TRUE(game.isPlaying());
  EXPECT_FLOAT_EQ(game.volume(), 0);

  Run(0.3);
  EXPECT_NEAR(game.volume(), 0.15f, kStep);
  EXPECT_NEAR(menu.volume(), 0.15f, kStep);
  EXPECT_TRUE(menu.isPlaying());

  Run(0.35);
  EXPECT_NEAR(game.volume(), 0.30f, 1e-4);
  EXPECT_TRUE(game.isPlaying());
  EXPECT_FLOAT_EQ(menu.volume(), 0);
  EXPECT_FALSE(menu.isPlaying());
  EXPECT_FALSE(menu.isPaused());
}

TEST_F(AudioManagerTest, ToMenuOnAPlayingMenuTrackRestartsItFromSilence) {
  AudioSource& menu = *audio->menu;
  AudioSource& game = *audio->game;
  menu.setVolume(0.3f);
  menu.Play();
  Run(1);
  ASSERT_GT(menu.time(), 0.5f);

  audio->ToMenu();
  EXPECT_FLOAT_EQ(menu.volume(), 0);
  EXPECT_LT(menu.time(), 0.01f);
  Run(0.65);
  EXPECT_NEAR(menu.volume(), 0.30f, 1e-4);
  EXPECT_TRUE(menu.isPlaying());
  EXPECT_FLOAT_EQ(game.volume(), 0);
  EXPECT_FALSE(game.isPlaying());
}

// Switching back before a fade is over: the earlier fade must not stop the track that has just
// become current when it ends.
TEST_F(AudioManagerTest, ANewCrossFadeReplacesOneStillRunning) {
  AudioSource& menu = *audio->menu;
  AudioSource& game = *audio->game;
  menu.setVolume(0.3f);
  menu.Play();

  audio->ToGame();
  Run(0.3);
  audio->ToMenu();
  Run(1);
  EXPECT_TRUE(audio->currentAudioSource == &menu);
  EXPECT_TRUE(menu.isPlaying());
  EXPECT_NEAR(menu.volume(), 0.30f, 1e-4);
  EXPECT_FALSE(game.isPlaying());
  EXPECT_FLOAT_EQ(game.volume(), 0);

  audio->ToGame();
  Run(0.2);
  audio->ToMenu();
  Run(0.2);
  audio->ToGame();
  Run(1);
  EXPECT_TRUE(game.isPlaying());
  EXPECT_NEAR(game.volume(), 0.30f, 1e-4);
  EXPECT_FALSE(menu.isPlaying());
}

TEST_F(AudioManagerTest, MusicSwitchPausesAndCarriesOnTheCurrentTrack) {
  AudioSource& menu = *audio->menu;
  audio->SetMusic(true);  // at start-up the menu track has not played yet
  EXPECT_TRUE(menu.isPlaying());
  Run(0.5);

  audio->SetMusic(true);  // a playing track is left running
  EXPECT_GT(menu.time(), 0.4f);

  audio->SetMusic(false);
  EXPECT_TRUE(menu.isPaused());
  const float pausedAt = menu.time();
  Run(0.5);
  audio->SetMusic(true);
  EXPECT_TRUE(menu.isPlaying());
  EXPECT_NEAR(menu.time(), pausedAt, 0.02f);
  EXPECT_FALSE(audio->game->isPlaying());
}

// What SetSounds(true) leaves the listener at: the pause, a rewarded advertisement and the
// sound setting all come back through it.
TEST_F(AudioManagerTest, SoundSwitchRestoresOnlyWhatThePlayerLeftOn) {
  struct Case {
    const char* what;
    bool profile;
    bool soundSetting;
    float expected;
  };
  const Case cases[] = {
      {"no profile loaded yet", false, true, 1},
      {"sound setting on", true, true, 1},
      {"sound setting off", true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AudioListener::SetVolume(0.4f);
    Data* data = nullptr;
    if (c.profile) {
      data = &StartProfile();
      data->SetIsSoundEnbled(c.soundSetting);
    }
    audio->SetSounds(false);
    EXPECT_FLOAT_EQ(AudioListener::Volume(), 0);
    audio->SetSounds(true);
    EXPECT_FLOAT_EQ(AudioListener::Volume(), c.expected);
    if (data) world.DestroyImmediate(&data->object());
  }
}

TEST_F(AudioManagerTest, SwitchingSoundOnInTheSettingsRestoresIt) {
  Data& data = StartProfile();
  data.SetIsSoundEnbled(false);
  EXPECT_FLOAT_EQ(AudioListener::Volume(), 0);
  audio->SetSounds(true);  // e.g. the end of a pause
  EXPECT_FLOAT_EQ(AudioListener::Volume(), 0);
  data.SetIsSoundEnbled(true);
  EXPECT_FLOAT_EQ(AudioListener::Volume(), 1);
}

TEST_F(AudioManagerTest, CrossFadeWithTheMusicOffLeavesTheNewTrackPaused) {
  Data& data = StartProfile();
  AudioSource& menu = *audio->menu;
  data.SetIsMusicEnbled(false);
  EXPECT_FALSE(menu.isPlaying());

  audio->ToMenu();
  Run(0.65);
  EXPECT_FALSE(menu.isPlaying());
  EXPECT_TRUE(menu.isPaused());
  EXPECT_NEAR(menu.volume(), 0.30f, 1e-4);

  data.SetIsMusicEnbled(true);
  EXPECT_TRUE(menu.isPlaying());
  EXPECT_NEAR(menu.volume(), 0.30f, 1e-4);
}

TEST_F(AudioManagerTest, EffectsPlayByNameAndRestartWhenPlayedAgain) {
  const std::pair<const char*, const char*> cues[] = {
      {"StarCollect", "starCollectAS"},
      {"Win", "winAS"},
      {"Finish", "finishAS"},
      {"OnCollectPlay", "collectAS"},
      {"OnKepkaPlay", "kepkaAS"},
      {"OnBubblePlay", "bubbleAS"},
      {"OnThugLifePlay", "thugLifeAS"},
      {"OnFirePlay", "fireAS"},
      {"OnCollisionPlay", "onCollisionAS"},
  };
  for (const auto& [operation, field] : cues) {
    SCOPED_TRACE(operation);
    AudioSource* source = SourceNamedBy(field);
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(CallByName(operation));
    EXPECT_TRUE(source->isPlaying());
    Run(0.05);
    ASSERT_GT(source->time(), 0.04f);
    ASSERT_TRUE(CallByName(operation));
    EXPECT_TRUE(source->isPlaying());
    EXPECT_LT(source->time(), 0.01f);
  }
}

TEST_F(AudioManagerTest, CollisionsDrawEveryClipOfTheList) {
  std::set<std::string> listed, heard;
  for (const auto& clip : audio->collisionsClips) listed.insert(clip.name);
  for (int i = 0; i < 60; ++i) {
    audio->OnCollisionPlay();
    ASSERT_TRUE(audio->onCollisionAS->isPlaying());
    heard.insert(audio->onCollisionAS->clip.name);
  }
  EXPECT_EQ(heard, listed);
}

TEST_F(AudioManagerTest, SecondFireShotRestartsTheSoundAndItsOwnFade) {
  AudioSource& fire = *audio->fireAS;
  audio->OnFirePlay();
  EXPECT_FLOAT_EQ(fire.volume(), 1);
  Run(0.05);
  EXPECT_FLOAT_EQ(fire.volume(), 1);
  Run(0.07);  // 0.12 s
  EXPECT_FLOAT_EQ(fire.volume(), 0.5f);

  Run(0.03);  // 0.15 s: the second shot
  audio->OnFirePlay();
  EXPECT_FLOAT_EQ(fire.volume(), 1);
  EXPECT_LT(fire.time(), 0.01f);
  Run(0.07);  // 0.22 s: the first fade would have acted at 0.2 s
  EXPECT_FLOAT_EQ(fire.volume(), 1);
  Run(0.05);  // 0.27 s
  EXPECT_FLOAT_EQ(fire.volume(), 0.5f);
  Run(0.1);  // 0.37 s
  EXPECT_FLOAT_EQ(fire.volume(), 0);
  EXPECT_NE(audio->DownVolumeCor().id, 0u);
}

// The sunglasses stop game time for their zoom: the dip is heard during it (real time), the
// 10 s hold counts game time, and the return brings back the volume from before the dip.
TEST_F(AudioManagerTest, SunglassesDuckTheMusicAndBringItBack) {
  for (float before : {0.3f, 0.8f}) {
    SCOPED_TRACE(before);
    AudioSource& menu = *audio->menu;
    menu.setVolume(before);
    menu.Play();

    audio->OnThugLifePlay();
    EXPECT_TRUE(audio->thugLifeAS->isPlaying());
    EXPECT_FLOAT_EQ(audio->previousVolumeValue(), before);
    world.time().timeScale = 0;
    Run(0.3);
    EXPECT_NEAR(menu.volume(), 0.3f, 1e-4);
    Run(2.2);
    world.time().timeScale = 1;

    Run(9.6);  // 9.6 s of game time
    EXPECT_NEAR(menu.volume(), 0.3f, 1e-4);
    Run(1.0);  // the return started at 10 s and took 0.5 s
    EXPECT_NEAR(menu.volume(), before, 1e-4);
  }
}

// A level as far as the listener cares: the game controller's bird, and the bird controller
// that tells a level from the menu. Without content the controllers log what they miss.
TEST_F(AudioManagerTest, ListenerRidesWithTheBirdOnlyInALevel) {
  eng::Transform& listener = audio->mainAudioListener->transform();
  const eng::Vec3 start = listener.position();
  eng::Object* level = world.CreateObject("Level");
  eng::Object* bird = world.CreateObject("Bird", level);
  bird->transform().setPosition({2, 7, 0});
  level->AddComponent<GameController>()->bird = bird->AddComponent<Bird>();
  Run(0.05);
  EXPECT_EQ(listener.position(), start) << "no bird controller: nothing moves";

  eng::Object* pressArea = world.CreateObject("BirdController", level);
  pressArea->AddComponent<BirdController>();
  Run(0.05);
  EXPECT_EQ(listener.position(), eng::Vec3(2, 7, 0));
  bird->transform().setPosition({-1, 30, 0});
  Run(0.02);
  EXPECT_EQ(listener.position(), eng::Vec3(-1, 30, 0));

  world.Destroy(pressArea);
  Run(0.02);
  bird->transform().setPosition({5, 5, 0});
  Run(0.02);
  EXPECT_EQ(listener.position(), eng::Vec3(-1, 30, 0));
}

TEST_F(AudioManagerTest, ManagerWithoutSourcesLogsAndStaysQuiet) {
  AudioManager* bare = world.CreateObject("Bare")->AddComponent<AudioManager>();
  EXPECT_TRUE(skybird_test::LogHas({"Bare", "fireAS"}));
  EXPECT_TRUE(skybird_test::LogHas({"Bare", "collisionsClips"}));
  EXPECT_TRUE(skybird_test::LogHas({"Bare", "AudioListener"}));
  std::vector<std::string> names;
  for (const eng::OperationInfo& op : bare->type()->operations) {
    names.push_back(op.name);
    eng::PlainReader reader;
    EXPECT_TRUE(op.call(*bare, op.arity ? eng::Json::array({true}) : eng::Json::array(), reader))
        << op.name;
  }
  Run(11);  // the delayed return of the duck and the fades run with nothing to act on
  EXPECT_EQ(names, (std::vector<std::string>{"ToMenu", "ToGame", "SetMusic", "SetSounds",
                                             "StarCollect", "Win", "Finish", "OnCollisionPlay",
                                             "OnCollectPlay", "OnKepkaPlay", "OnThugLifePlay",
                                             "IncreaseVolume", "OnFirePlay", "OnBubblePlay"}));
}

}  // namespace
}  // namespace skybird
