// The settings window: sound and music (switches and volumes), the labels' language, reduced
// motion, full screen and vibration, each showing its state, and the way to the privacy window.
#pragma once

#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/type_registry.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

namespace skybird {

class Localization;

/// The settings live in the profile; this window only changes them and shows them. Closing is
/// the scene's close control, which hides the window. The menu and the level's pause window
/// show the same window (one template); in a paused level sound stays silent until play goes on.
class SettingsWindow : public eng::Component {
 public:
  eng::Asset<eng::Sprite> soundsEnabled;
  eng::Asset<eng::Sprite> soundsDisabled;
  eng::Asset<eng::Sprite> musicEnabled;
  eng::Asset<eng::Sprite> musicDisabled;
  /// The images of the two toggles.
  eng::Handle<eng::Image> sound;
  eng::Handle<eng::Image> music;
  /// Volumes, 0 to 100.
  eng::Handle<eng::Slider> soundVolume;
  eng::Handle<eng::Slider> musicVolume;
  /// Shows the chosen language by its own name, or `systemLanguage`'s words for the system's.
  eng::Handle<eng::Text> languageName;
  eng::Handle<Localization> systemLanguage;
  /// Each label language's own name ("Deutsch", "日本語"), in the order of LabelLanguages().
  std::vector<std::string> languageNames;
  eng::Handle<eng::Toggle> reducedMotion;
  /// Usable only where the game can go full screen (a desktop window).
  eng::Handle<eng::Toggle> fullscreen;
  /// Usable only while something that vibrates is there (a pad with rumble, a phone).
  eng::Handle<eng::Toggle> vibration;

  /// Shows the window with pictures that match the settings.
  void Open();
  /// Sets every control from the profile's settings.
  void UpdateValues();
  /// Flips the sound setting (applied and saved by the profile).
  void OnSounds();
  /// Flips the music setting (applied and saved by the profile).
  void OnMusic();
  void OnSoundVolume(float volume);
  void OnMusicVolume(float volume);
  /// Steps to the next or previous language: the system's, then each of LabelLanguages().
  void OnNextLanguage();
  void OnPreviousLanguage();
  void OnReducedMotion(bool on);
  void OnFullscreen(bool on);
  void OnVibration(bool on);

  /// Follows what changes without the window (F11, a pad plugged in or pulled out).
  void Update() override;
  void CheckContent(std::vector<std::string>& problems) const override;

  static void Describe(eng::TypeBuilder<SettingsWindow>& t);

 private:
  void StepLanguage(int direction);
  void ShowLanguage();
  void FollowDevice();
};

}  // namespace skybird
