// The menu's achievements window: the three bonus achievements, locked or unlocked with the
// date of the unlock.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/type_registry.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "platform/gameservices/game_services_client.h"

namespace skybird {

/// One achievement's row. KIND names it: "sunglasses", "bubble" or "cap" (the build settings
/// hold the ids the services know them by).
class AchievementRow : public eng::Component {
 public:
  std::string kind;
  /// Shown while locked, and while unlocked.
  eng::Handle<eng::Object> locked;
  eng::Handle<eng::Object> unlocked;
  /// The date of the unlock.
  eng::Handle<eng::Text> date;
  /// Drawn grey while locked.
  eng::Handle<eng::Image> icon;

  /// The achievement's id in the build settings; empty for an unknown kind.
  std::string AchievementId() const;
  void Show(const platform::AchievementState& state);

  static void Describe(eng::TypeBuilder<AchievementRow>& t);
};

/// Hidden in the scene; the menu's achievements button opens it.
class AchievementsWindow : public eng::Component {
 public:
  std::vector<eng::Handle<AchievementRow>> rows;
  /// Shown when the server could not be reached (what the device knows is shown).
  eng::Handle<eng::Object> offline;

  void Open();
  void Close();
  void Show(const platform::AchievementsView& view);

  bool isLoading() const { return isLoading_; }

  static void Describe(eng::TypeBuilder<AchievementsWindow>& t);

 private:
  bool isLoading_ = false;
  int requests_ = 0;
};

}  // namespace skybird
