// The bird selector of the menu: three birds side by side, arrows, lock state, the selection.
#pragma once

#include <vector>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/hook.h"
#include "engine/core/type_registry.h"
#include "engine/ui/button.h"
#include "game/profile/birds_data_so.h"

namespace eng {
class Object;
}

namespace skybird {

class BuyBirdPopup;

/// Shows the selected bird in the middle at full size and its neighbours smaller, higher and
/// further out; unavailable birds are drawn dark. Every refresh saves the selection in the
/// profile and announces it through ChangBird (the upgrade panel follows it), also for a bird
/// that is not available, whose play button then cannot be used.
class MenuBirdSelector : public eng::Component {
 public:
  eng::Handle<eng::Button> leftBtn;
  eng::Handle<eng::Button> rightBtn;
  /// The birds' display objects, in catalogue order.
  std::vector<eng::Handle<eng::Object>> birds;
  /// The selected bird; 0 before the first choice.
  int selectedIndex = 0;
  /// Shown while the selected bird is not available / is available.
  eng::Handle<eng::Object> LockBlock;
  eng::Handle<eng::Object> UnlockedBlock;
  /// The bird catalogue; the upgrade panel reads it through the selector.
  eng::Asset<BirdsDataSO> birdsData;
  /// Called with selectedIndex after every evaluation of the selection.
  eng::Hook<int> ChangBird;
  /// Usable only while the selected bird is available.
  eng::Handle<eng::Button> playBtn;
  eng::Handle<BuyBirdPopup> buyBirdPopup;
  /// Opens the unlock popup; shown while the second bird is selected and not available.
  eng::Handle<eng::Object> buyChickenBtn;

  void Start() override;

  /// Selects the available bird with the highest index (the saved choice is not read) and
  /// refreshes. Also run by the popup after an unlock.
  void Init();
  /// Bound to the arrows.
  void OnRightClick();
  void OnLeftClick();
  /// Bound to the unlock button: opens the unlock popup.
  void BuyChicken();

  /// Whether bird INDEX is available now: enough levels with stars for the catalogue, or its
  /// profile record is open.
  bool IsAvailable(int index) const;

  /// a x 1.618 x (1 + 1/2 + ... + 1/|value|), with the sign of value: the layout curve.
  static float CalculateDistance(int a, int value);

  static void Describe(eng::TypeBuilder<MenuBirdSelector>& t);

 private:
  void UpdateAll();
  void UpdateLockState();
  void ShowBirds();
  void MakeDark();
};

}  // namespace skybird
