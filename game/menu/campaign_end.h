// The campaign's closing screen: reached by winning the last level, and again from the map.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/type_registry.h"
#include "engine/ui/text.h"

namespace eng {
class Object;
}

namespace skybird {

/// The scene the campaign ends in.
inline constexpr const char* kCampaignEndScene = "Ending";

/// Whether the last campaign level has been won (stored with three stars).
bool IsCampaignWon();

/// On the closing screen ("Ending"): the bird that flew shows among the birds of the scene,
/// and a label counts the stars earned over the whole campaign.
class CampaignEnd : public eng::Component {
 public:
  /// One object per bird index; only the selected bird's is shown.
  std::vector<eng::Handle<eng::Object>> birds;
  /// "<stars earned>/<stars there are>".
  eng::Handle<eng::Text> starsLabel;

  /// The selected bird, the stars, the menu's music.
  void Start() override;
  /// Bound to the screen's button: back to the menu and its map.
  void OnMenuClick();

  void CheckContent(std::vector<std::string>& problems) const override;
  static void Describe(eng::TypeBuilder<CampaignEnd>& t);
};

/// The map's entry after the last level: covered until the last level is won, then a press
/// opens the closing screen again.
class EndingEntry : public eng::Component {
 public:
  /// Shown while the campaign is not won yet.
  eng::Handle<eng::Object> cover;
  /// Shown once it is won.
  eng::Handle<eng::Object> readyGlow;

  /// Looks at the profile each time the map is shown.
  void OnEnable() override;
  /// Bound to the entry's button: the closing screen, once the campaign is won.
  void OnClick();

  static void Describe(eng::TypeBuilder<EndingEntry>& t);
};

}  // namespace skybird
