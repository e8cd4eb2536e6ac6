// The settings window: one toggle for sound and one for music, each showing its state.
#pragma once

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/type_registry.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"

namespace skybird {

/// The settings live in the profile; this window only flips them and shows them. Closing is
/// the scene's close control, which hides the window.
class SettingsWindow : public eng::Component {
 public:
  eng::Asset<eng::Sprite> soundsEnabled;
  eng::Asset<eng::Sprite> soundsDisabled;
  eng::Asset<eng::Sprite> musicEnabled;
  eng::Asset<eng::Sprite> musicDisabled;
  /// The images of the two toggles.
  eng::Handle<eng::Image> sound;
  eng::Handle<eng::Image> music;

  /// Shows the window with pictures that match the settings.
  void Open();
  /// Sets both pictures from the profile's settings.
  void UpdateValues();
  /// Flips the sound setting (applied and saved by the profile).
  void OnSounds();
  /// Flips the music setting (applied and saved by the profile).
  void OnMusic();

  static void Describe(eng::TypeBuilder<SettingsWindow>& t);
};

}  // namespace skybird
