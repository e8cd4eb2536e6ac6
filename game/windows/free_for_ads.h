// The free shots offer: a button that slides in when the shots run out, 21 shots for an ad.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/core/type_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"

namespace skybird {

/// The HUD's AdsWindow. Its object stays active for the whole level (the countdown runs on
/// it); only the button moves, from its resting local y out of sight to 90 units higher.
/// The offer helps at most once per attempt.
class FreeForAds : public eng::Component {
 public:
  /// The countdown bar on the button, filled in 100 lengthening steps (about 7.7 s).
  eng::Handle<eng::Image> bar;
  /// The offer's button; its transform slides.
  eng::Handle<eng::Button> button;
  /// The button's resting local y, taken at creation with the fraction dropped.
  int startBtnY = 0;
  /// The countdown; set while the offer is out and still set once the button was pressed.
  eng::RoutineHandle timer;
  /// Countdown step, 0 to 100.
  int i = 0;

  /// Takes the button's resting place and makes the bar a left-to-right fill.
  void Awake() override;

  /// Makes the offer, or restarts the bar of one that is already out.
  void Init();
  /// True from Init until the offer runs out, is taken or is withdrawn.
  bool IsOffered() const { return static_cast<bool>(timer); }
  /// Pauses the level and asks for a rewarded advertisement.
  void OnButton();
  /// Withdraws a running offer (the result window opens).
  void StopAndHide();
  /// 21 shots and one shot fired.
  void Reward();
  /// Resumes the level; the offer is spent.
  void OnAdsClosed();
  /// Resumes the level without shots.
  void RewardFailed();

  static void Describe(eng::TypeBuilder<FreeForAds>& t);

 private:
  eng::Routine Countdown();
  void SlideIn();
  void SlideOut();
  long long timerId() const { return static_cast<long long>(timer.id); }
  void ignoreTimerId(long long) {}
};

}  // namespace skybird
