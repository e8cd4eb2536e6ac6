// The continue offer: one chance per attempt to carry on, for coins or for an advertisement.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/core/type_registry.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/menu/localization.h"

namespace eng {
class Object;
}

namespace skybird {

/// On the HUD's continue window, inactive until the game controller activates it and calls
/// Init() at the end of an attempt. Game time is stopped while it is open, so the countdown
/// counts real time. A continue gives 16 shots, fires one and resumes the attempt; a full bar
/// or a failed advertisement ends it in the result window.
class ContinueWindow : public eng::Component {
 public:
  /// The countdown bar, filled from 0 to 1 over about 3 s.
  eng::Handle<eng::Image> timerBarImage;
  /// The continue-for-coins button; shown only when the player can pay.
  eng::Handle<eng::Object> continueForMoney;
  /// The price label on that button, "for <price>".
  eng::Handle<eng::Text> priceTxt;
  /// The price label's words in the player's language, "{}" standing for the price ("for {}");
  /// may be left empty, and the label then reads "for " and the price.
  eng::Handle<skybird::Localization> priceFormat;
  /// The running countdown.
  eng::RoutineHandle wait;
  /// Coins a continue costs in this level: level number x 100 + 500.
  int price = 0;

  /// Makes the bar a left-to-right fill.
  void Awake() override;
  /// Starts the countdown and prices the coin continue.
  void Init();
  /// Pays the price and continues; does nothing when the payment is refused.
  void OnClickForMoney();
  /// Stops the countdown and asks for a rewarded advertisement.
  void OnContinueButton();
  /// The continue itself: 16 shots, one fired, the attempt resumed, the window hidden.
  void Reward();
  void OnAdsClosed();
  void OnFailAds();
  /// Ends the attempt: result window, this window hidden, the attempt's points banked.
  void Loose();

  static void Describe(eng::TypeBuilder<ContinueWindow>& t);

 private:
  /// The price label's text for PRICE in the player's language.
  std::string PriceText(int price) const;
  eng::Routine Countdown();
  long long waitId() const { return static_cast<long long>(wait.id); }
  void ignoreWaitId(long long) {}
};

}  // namespace skybird
