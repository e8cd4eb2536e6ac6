// The main menu: record and rolling coins, the rate-us window, the automatic offer, quitting.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/type_registry.h"
#include "engine/ui/text.h"

namespace skybird {

class RateUS;
class BuyBirdPopup;
class PrivacyNotice;
struct LevelData;
struct Birds;

/// Runs the menu scene as a whole. Follows the profile's coins through Data::UpdateCoins for
/// as long as it exists.
class Menu : public eng::Component {
 public:
  /// "<height record>km".
  eng::Handle<eng::Text> scoresRecord;
  /// The coins; always a decimal integer, as the roll starts from what it shows.
  eng::Handle<eng::Text> coins;
  /// Hidden in the scene; shown on the app's second start.
  eng::Handle<RateUS> rateUS;
  eng::Handle<BuyBirdPopup> buyBirdPopup;
  /// Hidden in the scene; shown until the player dismisses it once. While it shows, the start
  /// makes no offer of its own.
  eng::Handle<PrivacyNotice> privacyNotice;

  /// What the start's automatic offer turned out to be.
  enum class Offer { None, UnlockPopup, Interstitial };

  /// Switches to the menu music.
  void Awake() override;
  /// Rate-us window, privacy notice, labels, coin hook, time scale, and the automatic offer.
  void Start() override;
  /// The device's back button quits.
  void Update() override;
  void OnDestroy() override;

  /// Rolls the coin label from the number it shows to the profile's coins in 0.5 s.
  void UpdateCoins();
  /// Bound to the exit button: the profile reaches the disk, then the app quits.
  void OnExitButton();

  /// The offer the menu makes once the advertisement cool-down is over, from the progress in
  /// LEVELS and BIRDS.
  static Offer ChooseOffer(const std::vector<LevelData>& levels, const Birds& birds);

  static void Describe(eng::TypeBuilder<Menu>& t);
};

}  // namespace skybird
