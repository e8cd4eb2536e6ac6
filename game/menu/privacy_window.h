// The privacy window: what the game sends and whether it sends statistics of play.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/type_registry.h"
#include "engine/ui/toggle.h"

namespace skybird {

/// Opened from the settings window (it lives inside it, so it goes wherever the settings go:
/// the menu and the level's pause window). Its close control and a back press go back to the
/// settings. The choices live in the profile; this window only changes them and shows them.
class PrivacyWindow : public eng::Component {
 public:
  /// The switch that lets statistics of play be sent.
  eng::Handle<eng::Toggle> statistics;

  /// Shows the window with controls that match the profile.
  void Open();
  /// Sets every control from the profile.
  void UpdateValues();
  void OnStatistics(bool on);

  static void Describe(eng::TypeBuilder<PrivacyWindow>& t);
};

}  // namespace skybird
