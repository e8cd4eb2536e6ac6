// The sound and music switches of the pause window.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/type_registry.h"
#include "engine/ui/toggle.h"

namespace skybird {

/// On the pause window. The switches are the player's own settings, the same ones the menu's
/// settings window changes: each shows the profile's value when the window opens and writes it
/// back when pressed. The pause keeps the game silent whatever the sound switch says; a sound
/// switched on is heard from the resume on.
class PauseSettings : public eng::Component {
 public:
  eng::Handle<eng::Toggle> soundToggle;
  eng::Handle<eng::Toggle> musicToggle;

  /// Shows the stored settings.
  void UpdateValues();
  /// Bound to the sound switch: stores the player's choice.
  void OnSounds(bool isOn);
  /// Bound to the music switch: stores the player's choice; the music pauses or carries on.
  void OnMusic(bool isOn);

  /// The window opens: its words in the device's language at once, the switches as stored.
  void OnEnable() override;
  /// The settings window opened over the pause window changes the switches too.
  void Update() override { UpdateValues(); }

  static void Describe(eng::TypeBuilder<PauseSettings>& t);
};

}  // namespace skybird
