// The level HUD: ammunition bar and count, points, stars, hit points, pause, and the windows.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/singleton.h"
#include "engine/core/type_registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace skybird {

class TweenScale;
class FreeForAds;
class ContinueWindow;
class CountDownView;

/// One per level scene, made from the game controller's canvas template. Passive: the game
/// controller pushes every counter into it, and its buttons call back into the controller.
/// It also holds the in-level windows and the damage image for the rest of the level.
class GameplayUI : public eng::Component, public eng::Singleton<GameplayUI> {
 public:
  /// The result window (LevelWindow); inactive until an attempt ends.
  eng::Handle<eng::Object> FinalWindow;
  /// The free shots offer; its object stays active, its button rests out of sight.
  eng::Handle<skybird::FreeForAds> AdsWindow;
  /// The continue offer; its object is inactive until offered.
  eng::Handle<skybird::ContinueWindow> ContinueWindow;
  /// The pause window with its resume and exit buttons; inactive until paused.
  eng::Handle<eng::Object> pauseWind;
  /// Full-screen image the bird's damage flash fades in and out; may be empty.
  eng::Handle<eng::Image> damageImg;
  /// The count-down on screen and the first attempts' hint; may be empty.
  eng::Handle<skybird::CountDownView> countDown;

  /// Fill of the ammunition bar, 0 empty to 1 full.
  void SetShots(float value);
  void SetPoints(int value);
  /// Restarts the count's pulse (also for an unchanged number), then shows the count.
  void SetShotsCount(int count);
  /// Star icon i is shown exactly when i < starsCount.
  void SetStarsCount(int starsCount);
  /// Hit-point icon i is shown exactly when i < hp.
  void SetHPValue(int hp);

  /// Step 3, 2, 1 of the count-down, or 0 for "GO!", shown as it is logged.
  void ShowCountDown(int step);
  /// A press the count-down held back.
  void OnEarlyPress();

  // Bound to the HUD's buttons.
  void OnPauseClick();
  void OnResumeClick();
  void OnExitClick();

  /// Draws the HUD through the level's camera.
  /// --check-content: what this component's rules need of the content.
  void CheckContent(std::vector<std::string>& problems) const override;
  void Awake() override;

  static void Describe(eng::TypeBuilder<GameplayUI>& t);

 private:
  std::vector<eng::Handle<eng::Object>> stars;
  std::vector<eng::Handle<eng::Object>> hps;
  eng::Handle<TweenScale> tweenScaleShotsCount;
  eng::Handle<eng::Text> shotsCountLabel;
  eng::Handle<eng::Image> shotsBar;
  eng::Handle<eng::Text> pointsLabel;
  eng::Handle<eng::Canvas> canvas;
};

}  // namespace skybird
