// One upgrade button of the bird panel: its price, whether the player can pay it, its maximum.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/type_registry.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace eng {
class Object;
}

namespace skybird {

/// Worked out when the panel redraws and whenever the profile's coins change.
class UIUpgradeButton : public eng::Component {
 public:
  /// Hidden once the stat is at its maximum.
  eng::Handle<eng::Object> upBlock;
  /// Shown only while the player has enough coins.
  eng::Handle<eng::Object> button;
  eng::Handle<eng::Image> bgImage1;
  eng::Handle<eng::Image> bgImage2;
  /// The price in decimal.
  eng::Handle<eng::Text> priceTxt;
  eng::Color color1Enough{0.1f, 1, 0.2f, 0.7f};
  eng::Color color1NotEnough{1, 0.2f, 0.2f, 0.3f};
  eng::Color color2Enough{0.2f, 1, 0.2f, 0.7f};
  eng::Color color2NotEnough{1, 0.2f, 0.2f, 0.3f};
  /// The stat is at its maximum: the price is no longer shown or compared.
  bool isMaximum = false;

  void SetMaximum(bool isMax);
  /// Shows PRICE and whether the coins suffice; at the maximum the old text stays.
  void SetPrice(int price);

  static void Describe(eng::TypeBuilder<UIUpgradeButton>& t);

 private:
  void SetEnoughRes(bool isEnough);
};

}  // namespace skybird
