// One row of the leaderboard window: place, name and height, marked when it is the player's.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/type_registry.h"
#include "engine/ui/text.h"
#include "platform/gameservices/game_services_client.h"

namespace skybird {

class BoardRow : public eng::Component {
 public:
  eng::Handle<eng::Text> rank;
  eng::Handle<eng::Text> playerName;
  eng::Handle<eng::Text> score;
  /// Shown on the player's own row.
  eng::Handle<eng::Object> playerMark;

  /// Shows ENTRY ("3.", its name, "42km"); IS_PLAYER lights the mark. A row without a name
  /// shows a dash.
  void Show(const platform::LeaderboardEntry& entry, bool isPlayer);

  static void Describe(eng::TypeBuilder<BoardRow>& t);
};

}  // namespace skybird
