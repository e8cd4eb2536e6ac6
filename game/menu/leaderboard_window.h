// The menu's leaderboard window: the top ten, the player's place among their neighbours, the
// player's own best; the last lists seen, marked "offline", when the server cannot be reached.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/type_registry.h"
#include "engine/ui/text.h"
#include "game/menu/board_row.h"
#include "platform/gameservices/game_services_client.h"

namespace skybird {

/// Hidden in the scene; the menu's leaderboard button opens it, which asks the game services
/// for the height board. Rows without an entry are hidden.
class LeaderboardWindow : public eng::Component {
 public:
  std::vector<eng::Handle<BoardRow>> topRows;
  std::vector<eng::Handle<BoardRow>> aroundRows;
  /// Shown while the answer is awaited.
  eng::Handle<eng::Object> loading;
  /// Shown with the last lists seen when the server could not be reached.
  eng::Handle<eng::Object> offline;
  /// When the lists shown came from the server (local date and time), beside "offline".
  eng::Handle<eng::Text> lastSeen;
  /// Shown when the board has no entry yet.
  eng::Handle<eng::Object> empty;
  /// Shown when the player is not on the board yet.
  eng::Handle<eng::Object> unranked;
  /// The player's own best in km.
  eng::Handle<eng::Text> bestValue;

  /// Bound to the menu's button: shows the window and asks for the board.
  void Open();
  /// Bound to the close control.
  void Close();
  /// Writes VIEW into the window (the game services' answer).
  void Show(const platform::LeaderboardView& view);

  bool isLoading() const { return isLoading_; }
  /// "service", "offline" or "device": where the shown lists came from.
  const std::string& source() const { return source_; }

  static void Describe(eng::TypeBuilder<LeaderboardWindow>& t);

 private:
  bool isLoading_ = false;
  std::string source_;
  int requests_ = 0;  // an answer to an older request is dropped
};

/// "YYYY-MM-DD HH:MM" of unix SECONDS in local time (the UTC date where it has none).
std::string LocalDateTime(std::int64_t seconds, bool withTime);

}  // namespace skybird
