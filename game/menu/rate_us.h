// The rate-us window: stars to tap, a rate button that pays 1000 coins, a close control.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/type_registry.h"

namespace eng {
class Object;
}

namespace skybird {

/// Hidden in the scene; the menu shows it on the app's second start. No minimum of stars:
/// whichever star was tapped last, the rate button pays and the close control closes.
class RateUS : public eng::Component {
 public:
  /// The star images, in order.
  std::vector<eng::Handle<eng::Object>> stars;

  /// Shown: the start count held in memory moves past the second start, so a later menu of
  /// the same run does not show the window again (the stored count is left as it is).
  void OnEnable() override;

  /// Bound to the star buttons (1 for the first): lights stars 1 to NUM, darkens the rest.
  void ClickStar(int num);
  /// Bound to the rate button: opens the store page, pays 1000 coins, hides the window.
  void On1000Click();
  /// Bound to the close control: hides the window 0.5 s of game time later.
  void CloseDelay();

  static void Describe(eng::TypeBuilder<RateUS>& t);

 private:
  void Close();
};

}  // namespace skybird
