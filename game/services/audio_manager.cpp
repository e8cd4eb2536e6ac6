// The audio manager: music tracks and their cross-fade, the sound switches, the effect cues,
// the sunglasses duck, the fire-mode fade and the listener that rides along with the bird.
#include "game/services/audio_manager.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/tween/tweens.h"
#include "game/play/bird.h"
#include "game/play/bird_controller.h"
#include "game/play/game_controller.h"
#include "game/profile/data.h"

namespace skybird {

namespace {

// 30 steps of 0.01: the new track ends at 0.30, the music volume of the game, after 0.6 s.
constexpr int kCrossFadeSteps = 30;
constexpr double kCrossFadeStepSeconds = 0.02;
constexpr float kCrossFadeStepVolume = 0.01f;

constexpr float kDuckVolume = 0.3f;
constexpr float kDuckSeconds = 0.2f;
constexpr float kDuckHoldSeconds = 10;
constexpr float kDuckReturnSeconds = 0.5f;

// The fire-mode shot loses half of full volume every 0.1 s: silent after 0.2 s, while the
// routine itself runs its 20 steps (2 s); each new shot replaces it.
constexpr int kFireFadeSteps = 20;
constexpr double kFireFadeStepSeconds = 0.1;
constexpr float kFireFadeStepVolume = 0.5f;

}  // namespace

void AudioManager::Awake() {
  world().DontDestroyOnLoad(&object());
  currentAudioSource = menu;
  mainAudioListener = object().GetComponent<eng::AudioListener>();
  if (!mainAudioListener) Warn("has no AudioListener on its own object");

  const std::pair<const char*, const eng::Handle<eng::AudioSource>*> sources[] = {
      {"onCollisionAS", &onCollisionAS},
      {"thugLifeAS", &thugLifeAS},
      {"bubbleAS", &bubbleAS},
      {"collectAS", &collectAS},
      {"kepkaAS", &kepkaAS},
      {"fireAS", &fireAS},
      {"winAS", &winAS},
      {"finishAS", &finishAS},
      {"starCollectAS", &starCollectAS},
      {"menu", &menu},
      {"game", &game}};
  for (const auto& [name, source] : sources)
    if (!*source)
      Warn(std::string("has no audio source in '") + name + "'; that sound stays silent");
  if (collisionsClips.empty()) Warn("has no clip in 'collisionsClips'; collisions stay silent");
}

void AudioManager::Warn(const std::string& problem) const {
  eng::Log::Warning("AudioManager on '" + object().name() + "' " + problem);
}

void AudioManager::Update() {
  FollowBird();
}

void AudioManager::FollowBird() {
  if (!BirdController::Instance()) return;  // not in a level: the listener stays where it is
  const GameController* controller = GameController::Instance();
  const Bird* bird = controller ? controller->bird.get() : nullptr;
  if (bird) transform().setPosition(bird->transform().position());
}

// --- Music ----------------------------------------------------------------------------------

void AudioManager::ToMenu() {
  CrossFadeTo(menu, game);
  currentAudioSource = menu;
}

void AudioManager::ToGame() {
  CrossFadeTo(game, menu);
  currentAudioSource = game;
}

void AudioManager::CrossFadeTo(eng::Handle<eng::AudioSource> audioSourceNew,
                               eng::Handle<eng::AudioSource> audioSourceOld) {
  // The fade being replaced leaves nothing behind: its new track is this one's old track (taken
  // down and stopped here) or this one's new track (restarted here).
  if (crossFadeCor_) StopRoutine(crossFadeCor_);
  crossFadeCor_ = StartRoutine(NewSound(std::move(audioSourceNew), std::move(audioSourceOld)));
}

eng::Routine AudioManager::NewSound(eng::Handle<eng::AudioSource> audioSourceNew,
                                    eng::Handle<eng::AudioSource> audioSourceOld) {
  if (audioSourceNew) {
    audioSourceNew->setVolume(0);
    audioSourceNew->Play();
    // With the music switched off the track waits, paused, for SetMusic(true).
    if (!MusicSettingOn()) audioSourceNew->Pause();
  }
  for (int i = 0; i < kCrossFadeSteps; ++i) {
    co_await eng::WaitRealSeconds(kCrossFadeStepSeconds);
    if (audioSourceNew) audioSourceNew->setVolume(audioSourceNew->volume() + kCrossFadeStepVolume);
    if (audioSourceOld) audioSourceOld->setVolume(audioSourceOld->volume() - kCrossFadeStepVolume);
  }
  if (audioSourceOld) {
    audioSourceOld->setVolume(0);
    audioSourceOld->Stop();
  }
}

void AudioManager::SetMusic(bool isPlay) {
  if (!currentAudioSource) return;
  if (!isPlay) {
    currentAudioSource->Pause();
  } else if (currentAudioSource->isPaused()) {
    // Switching the music back on carries the track on from where it was switched off.
    currentAudioSource->UnPause();
  } else if (!currentAudioSource->isPlaying()) {
    currentAudioSource->Play();
  }
}

void AudioManager::SetSounds(bool isPlay) {
  if (!isPlay) {
    eng::AudioListener::SetVolume(0);
  } else if (SoundSettingOn()) {
    eng::AudioListener::SetVolume(1);
  }
}

void AudioManager::SetVolumes(int soundVolume, int musicVolume) {
  eng::AudioListener::SetEffectsVolume(static_cast<float>(soundVolume) / 100.0f);
  eng::AudioListener::SetMusicVolume(static_cast<float>(musicVolume) / 100.0f);
}

bool AudioManager::SoundSettingOn() {
  const Data* data = Data::Instance();
  return !data || !data->started() || data->IsSoundEnbled();
}

bool AudioManager::MusicSettingOn() {
  const Data* data = Data::Instance();
  return !data || !data->started() || data->IsMusicEnbled();
}

// --- Effects --------------------------------------------------------------------------------

void AudioManager::PlayCue(const eng::Handle<eng::AudioSource>& source) {
  if (source) source->Play();
}

void AudioManager::StarCollect() {
  PlayCue(starCollectAS);
}
void AudioManager::Win() {
  PlayCue(winAS);
}
void AudioManager::Finish() {
  PlayCue(finishAS);
}
void AudioManager::OnCollectPlay() {
  PlayCue(collectAS);
}
void AudioManager::OnKepkaPlay() {
  PlayCue(kepkaAS);
}
void AudioManager::OnBubblePlay() {
  PlayCue(bubbleAS);
}

void AudioManager::OnCollisionPlay() {
  if (!onCollisionAS || collisionsClips.empty()) return;
  const int index = world().random().Range(0, static_cast<int>(collisionsClips.size()));
  onCollisionAS->clip = collisionsClips[static_cast<std::size_t>(index)];
  onCollisionAS->Play();
}

// Both volume tweens act on whichever track is current when they step. They count real time:
// the sunglasses freeze the game for their zoom, and the music is to dip during it.
void AudioManager::OnThugLifePlay() {
  previousVolumeValue_ = currentAudioSource ? currentAudioSource->volume() : 0;
  TweenCurrentVolume(kDuckVolume, kDuckSeconds);
  PlayCue(thugLifeAS);
  Invoke("IncreaseVolume", kDuckHoldSeconds);
}

void AudioManager::IncreaseVolume() {
  TweenCurrentVolume(previousVolumeValue_, kDuckReturnSeconds);
}

void AudioManager::TweenCurrentVolume(float end, float duration) {
  eng::Tweens::To(
      *this, [this] { return currentAudioSource ? currentAudioSource->volume() : 0.0f; },
      [this](float v) {
        if (currentAudioSource) currentAudioSource->setVolume(v);
      },
      end, duration)
      .SetRealTime();
}

void AudioManager::OnFirePlay() {
  if (DownVolumeCor_) StopRoutine(DownVolumeCor_);
  if (!fireAS) return;
  fireAS->Play();
  fireAS->setVolume(1);
  DownVolumeCor_ = StartRoutine(DownVolume());
}

eng::Routine AudioManager::DownVolume() {
  for (int i = 0; i < kFireFadeSteps; ++i) {
    co_await eng::WaitRealSeconds(kFireFadeStepSeconds);
    if (fireAS) fireAS->setVolume(std::max(0.0f, fireAS->volume() - kFireFadeStepVolume));
  }
}

// --- Registration ---------------------------------------------------------------------------

long long AudioManager::downVolumeCorId() const {
  return static_cast<long long>(DownVolumeCor_.id);
}

void AudioManager::ignoreDownVolumeCor(long long) {
  Warn("field 'DownVolumeCor' names a running routine and cannot be set");
}

void AudioManager::setPreviousVolumeValue(float v) {
  previousVolumeValue_ = v;
}

void AudioManager::Describe(eng::TypeBuilder<AudioManager>& t) {
  t.field("mainAudioListener", &AudioManager::mainAudioListener);
  t.field("onCollisionAS", &AudioManager::onCollisionAS);
  t.field("thugLifeAS", &AudioManager::thugLifeAS);
  t.field("bubbleAS", &AudioManager::bubbleAS);
  t.field("collectAS", &AudioManager::collectAS);
  t.field("kepkaAS", &AudioManager::kepkaAS);
  t.field("fireAS", &AudioManager::fireAS);
  t.field("winAS", &AudioManager::winAS);
  t.field("finishAS", &AudioManager::finishAS);
  t.field("starCollectAS", &AudioManager::starCollectAS);
  t.field("collisionsClips", &AudioManager::collisionsClips);
  t.field("menu", &AudioManager::menu);
  t.field("game", &AudioManager::game);
  t.field("currentAudioSource", &AudioManager::currentAudioSource);
  t.property("previousVolumeValue", &AudioManager::previousVolumeValue,
             &AudioManager::setPreviousVolumeValue);
  t.property("DownVolumeCor", &AudioManager::downVolumeCorId, &AudioManager::ignoreDownVolumeCor);

  t.op("ToMenu", &AudioManager::ToMenu);
  t.op("ToGame", &AudioManager::ToGame);
  t.op("SetMusic", &AudioManager::SetMusic);
  t.op("SetSounds", &AudioManager::SetSounds);
  t.op("StarCollect", &AudioManager::StarCollect);
  t.op("Win", &AudioManager::Win);
  t.op("Finish", &AudioManager::Finish);
  t.op("OnCollisionPlay", &AudioManager::OnCollisionPlay);
  t.op("OnCollectPlay", &AudioManager::OnCollectPlay);
  t.op("OnKepkaPlay", &AudioManager::OnKepkaPlay);
  t.op("OnThugLifePlay", &AudioManager::OnThugLifePlay);
  t.op("IncreaseVolume", &AudioManager::IncreaseVolume);
  t.op("OnFirePlay", &AudioManager::OnFirePlay);
  t.op("OnBubblePlay", &AudioManager::OnBubblePlay);
}

namespace {
const eng::TypeRegistration<AudioManager> kAudioManagerReg("AudioManager", [](auto& t) {
  AudioManager::Describe(t);
});
}  // namespace

}  // namespace skybird
