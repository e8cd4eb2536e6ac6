// The campaign map: which level to offer, every entry's state, the glide to the selection, play.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/type_registry.h"
#include "engine/ui/scroll_view.h"
#include "game/menu/campaign_level.h"

namespace skybird {

struct LevelData;

/// On the map object of the menu. Evaluated afresh each time the map is shown: the view
/// starts at its top and glides to the level on offer. Reads the profile, never writes it.
class Campaign : public eng::Component {
 public:
  /// The scrolling list of entries (1 top, 0 bottom).
  eng::Handle<eng::ScrollView> scrollRect;
  /// The entries in level order: entry k stands for level k + 1 and the profile's record k.
  std::vector<eng::Handle<CampaignLevel>> levels;
  /// The level the play button loads, from 1.
  int selectedLevel = 0;

  /// Each time the map is shown: top of the view, callbacks, start level, states, glide.
  void OnEnable() override;

  /// Stores the selection, marks every entry from the profile and glides to the selection.
  /// Also what a pressed entry calls.
  void UpdateStates(int selectedLevel);
  /// Glides the view to entry LEVEL_INDEX (from 1) over 0.7 s and marks it Selected.
  void SetScrollOnLevel(int levelIndex);
  /// Bound to the play button: loads "Level<selectedLevel>", reports "PlayLevel" and, from
  /// level 5 on, switches to the game music.
  void OnPlayClick();
  /// --check-content: at least 17 entries (the offer never goes past 17), each set, and a scene
  /// "Level<n>" for each entry n.
  void CheckContent(std::vector<std::string>& problems) const override;

  /// The level to offer on a profile with LEVELS: the first without stars, never one after 17
  /// (and 17 when every record before it has stars, or the list ends first).
  static int StartLevel(const std::vector<LevelData>& levels);
  /// The state step 2 of an evaluation gives entry K: Closed when it is not the first, the
  /// level before has no star and it has none itself; otherwise Opened.
  static LevelState StateFor(const std::vector<LevelData>& levels, std::size_t k);

  static void Describe(eng::TypeBuilder<Campaign>& t);
};

}  // namespace skybird
