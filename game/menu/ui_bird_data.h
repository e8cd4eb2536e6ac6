// The upgrade panel: the selected bird's shots, power and hit points, with prices and bars.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/type_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/menu/ui_upgrade_button.h"

namespace eng {
class Object;
}

namespace skybird {

class MenuBirdSelector;

/// Follows the selector's ChangBird for the life of the menu scene (it must start before the
/// selector to see the first selection), and the profile's UpdateCoins, so coins gained in the
/// menu (the rate-us window's, say) show at once on the price buttons. Value of a stat = start
/// + step x level; price of its next upgrade = 2^level x start price.
class UIBirdData : public eng::Component {
 public:
  eng::Handle<MenuBirdSelector> birdSelector;
  /// Shots, power, hit points.
  std::vector<eng::Handle<UIUpgradeButton>> uIUpgradeButtons;
  /// "value/maximum" labels, which always begin with a number and "/".
  eng::Handle<eng::Text> shotsData;
  eng::Handle<eng::Image> shotsCurrentFill;
  eng::Handle<eng::Image> shotsNextFill;
  eng::Handle<eng::Text> powerData;
  eng::Handle<eng::Image> powerCurrentFill;
  eng::Handle<eng::Image> powerNextFill;
  eng::Handle<eng::Text> HPData;
  /// The three hit-point icons.
  std::vector<eng::Handle<eng::Image>> hps;
  /// Held for the scene; no rule uses them.
  eng::Handle<eng::Button> upgradeButton;
  eng::Handle<eng::Object> coinsBlock;
  bool isUpgradableShots = false;
  bool isUpgradablePower = false;
  bool isUpgradableHP = false;
  /// The bird shown (catalogue and profile index).
  int selectedIndex = 0;
  int priceShotsValue = 0;
  int pricePowerValue = 0;
  int priceHPValue = 0;

  /// Joins the selector's ChangBird and the profile's UpdateCoins.
  void Start() override;
  void OnDestroy() override;

  /// Shows bird INDEX; -1 redraws the bird shown now.
  void UpdateBirdData(int index);
  /// Tells the three price buttons whether the coins now pay their prices.
  void UpdateCoins();
  /// Bound to the three upgrade buttons.
  void OnUpgradeShotsClick();
  void OnUpgradePowerClick();
  void OnUpgradeHPClick();

  /// 2^level x startPrice, as the nearest whole number (held at the largest int).
  static int Price(int level, int startPrice);

  static void Describe(eng::TypeBuilder<UIBirdData>& t);

 private:
  enum class Stat { Shots, Power, HP };
  void Upgrade(Stat stat);
};

}  // namespace skybird
