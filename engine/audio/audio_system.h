// The world's audio module: owns the backend and the voice of every playing source.
#pragma once

#include <memory>
#include <unordered_map>

#include "engine/audio/audio_backend.h"
#include "engine/core/subsystem.h"

namespace eng {

class AudioSource;

/// Reached with world.EnsureSubsystem<AudioSystem>(). Starts silent (headless runs, tests);
/// OpenDevice switches to the sound device. Each source has at most one voice: playing a
/// source again restarts it. At the start of each frame the backend's clocks advance by the
/// frame's real time and voices that ran out end; late in the frame every voice takes its
/// source's effective volume (source volume x listener volume), so a listener change reaches
/// every sound in the frame it was made.
class AudioSystem : public Subsystem {
 public:
  explicit AudioSystem(World& world);
  ~AudioSystem() override;

  /// Switches to the SDL2_mixer device. True when it is open (also if it already was); false,
  /// logged, when no device opens: the system then stays silent. Sounds playing at the switch
  /// start again from their beginning on the device; paused ones are stopped.
  bool OpenDevice();
  bool deviceOpen() const { return deviceOpen_; }
  AudioBackend& backend() { return *backend_; }
  const AudioBackend& backend() const { return *backend_; }

  // For AudioSource; game code calls the source.
  void Play(AudioSource& source);
  void Pause(AudioSource& source);
  void UnPause(AudioSource& source);
  void Stop(AudioSource& source);
  void RefreshVolume(AudioSource& source);
  bool IsPlaying(const AudioSource& source) const;
  bool IsPaused(const AudioSource& source) const;
  double Time(const AudioSource& source) const;
  /// The voice playing for the source, or 0.
  VoiceId VoiceOf(const AudioSource& source) const;

  void PlatformEvents(World& world) override;
  void LateFrame(World& world) override;
  void ComponentRemoved(Component& component) override;

 private:
  std::unique_ptr<AudioBackend> backend_;
  bool deviceOpen_ = false;
  bool warnedNoClip_ = false;
  std::unordered_map<const AudioSource*, VoiceId> voices_;
};

}  // namespace eng
