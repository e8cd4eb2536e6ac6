// The first-start notice of what the game sends, with the way to the privacy window.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/type_registry.h"

namespace skybird {

class PrivacyWindow;
class SettingsWindow;

/// Hidden in the menu scene; the menu shows it while the profile has not had it dismissed (a
/// fresh profile, or one from before the notice). OK dismisses it; its other button dismisses
/// it too and opens the settings with their account and privacy window on top.
class PrivacyNotice : public eng::Component {
 public:
  eng::Handle<SettingsWindow> settings;
  eng::Handle<PrivacyWindow> privacy;

  /// Shows the notice unless the profile says it was dismissed; true when it shows.
  bool ShowIfNotSeen();
  /// Bound to OK.
  void OnOk();
  /// Bound to the button to the privacy window.
  void OnPrivacy();

  static void Describe(eng::TypeBuilder<PrivacyNotice>& t);

 private:
  void Dismiss();
};

}  // namespace skybird
