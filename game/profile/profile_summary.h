// A plain profile panel: the coin balance and the height record, and a button into the first level.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/text.h"

namespace skybird {

/// Shows what the loaded profile holds and follows every coin change. Stands in for the main
/// menu until the menu scene is built, so a start-up can be seen to work end to end.
class ProfileSummary : public eng::Component {
 public:
  /// Shows "Coins: N".
  eng::Handle<eng::Text> coinsText;
  /// Shows "Record: N km".
  eng::Handle<eng::Text> recordText;
  /// Scene the play button opens.
  std::string levelScene = "Level1";

  /// Switches to the menu music.
  void Start() override;
  /// Shows the profile and follows its coins while enabled.
  void OnEnable() override;
  void OnDisable() override;

  /// Writes the labels from the profile.
  void Refresh();
  /// Bound to the play button: opens levelScene (a scene that is not there yet is logged by
  /// the world and the menu stays).
  void Play();
  /// Opens the named level scene (the menu's level buttons).
  void PlayScene(std::string scene);
};

}  // namespace skybird
