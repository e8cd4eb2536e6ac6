// The unlock popup: the second bird for watching a rewarded advertisement.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/type_registry.h"

namespace eng {
class Object;
}

namespace skybird {

class MenuBirdSelector;

/// Hidden in the scene; opened by the selector's unlock button and by the menu's automatic
/// offer. Its three handlers go on the ad manager's hooks for one request each time the
/// advertisement button is pressed; the manager retires whatever is left when the request ends.
class BuyBirdPopup : public eng::Component {
 public:
  /// The panel that offers the second bird.
  eng::Handle<eng::Object> seagul;
  /// Starts over after an unlock.
  eng::Handle<MenuBirdSelector> menuBirdSelector;

  /// Shows the second bird's panel, then the popup.
  void Open();
  /// Bound to the advertisement button: silence, handlers on the hooks, the advertisement.
  void OnClickAdsSeagul();
  /// Bound to the close button: an interstitial is asked for (the cool-down decides), the
  /// popup is hidden.
  void OnClose();

  static void Describe(eng::TypeBuilder<BuyBirdPopup>& t);

 private:
  /// Paid: sound back, the second bird opened for good, the selector restarted.
  void Reward();
  /// Closed, paid or not: sound back; the popup stays for another try.
  void OnAdsClosed();
  /// Nothing to show: sound back, every handler off its hook.
  void OnFailAds();
};

}  // namespace skybird
