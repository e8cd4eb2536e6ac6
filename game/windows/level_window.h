// The result window of a level attempt: stars revealed one by one, record, coins, doubled coins.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/core/type_registry.h"
#include "engine/ui/text.h"

namespace eng {
class Object;
}

namespace skybird {

/// On the HUD's "FinalWindow" object, which is inactive while the level is played. Activating
/// the object opens the window; game time is already stopped then, so every timed step counts
/// real time. Leaving the scene closes it.
class LevelWindow : public eng::Component {
 public:
  /// The doubled-coins button; may be left empty.
  eng::Handle<eng::Object> adsBtnGO;
  /// The three star images, left to right.
  std::vector<eng::Handle<eng::Object>> stars;
  /// The height record, "<km>km".
  eng::Handle<eng::Text> recordLabel;
  /// The coins earned in this attempt.
  eng::Handle<eng::Text> coinsLabel;
  /// The new-record mark; inactive in the template.
  eng::Handle<eng::Object> NewRecordLabel;
  /// The button that leaves for the menu; inactive in the template.
  eng::Handle<eng::Object> okBtnGO;
  /// The button that replays the level; inactive in the template; may be left empty.
  eng::Handle<eng::Object> restartBtnGO;
  /// The doubled-coins advertisement has been asked for; never reset.
  bool isAdded = false;
  /// This attempt's own height, "<km>km"; may be left empty.
  eng::Handle<eng::Text> heightLabel;
  /// One line per way an attempt ends, in AttemptEnd order from Won (won, ground, hazard,
  /// ammunition); the one that ended this attempt is shown. May be left empty.
  std::vector<eng::Handle<eng::Object>> endLines;
  /// The button that starts the next level; shown after a win when that level exists; may be
  /// left empty.
  eng::Handle<eng::Object> nextBtnGO;

  /// Opening: sound, star reveal, labels, and the level's stars stored when they are better.
  void OnEnable() override;
  /// Closing: presses reach the bird's press area again.
  void OnDisable() override;

  /// Loads "Menu"; after the first win of the campaign's last level, its closing screen
  /// first (which leads on to the menu).
  void OnHomeBtnClick();
  /// Loads the active scene again.
  void OnAgainBtnClick();
  /// Loads the next campaign level.
  void OnNextBtnClick();
  /// The scene of the level after this one (after the last level, the campaign's closing
  /// screen), or "" when there is none to offer.
  std::string NextLevelScene() const;
  /// Asks once for a rewarded advertisement that pays the attempt's coins a second time.
  void OnX2Button();
  void OnAdsClosed();
  void Reward();
  void RewardFailed();

  static void Describe(eng::TypeBuilder<LevelWindow>& t);

 private:
  /// Shows star i every 0.5 s of real time while i is below the attempt's stars, then the
  /// buttons.
  eng::Routine ShowStars();
  /// The attempt's stars, or 0 without a game controller.
  static int AttemptStars();
  static int AttemptPoints();
  void StoreStars(int attemptStars);

  /// This attempt won the campaign's last level for the first time: leaving the window shows
  /// the closing screen.
  bool endsCampaign_ = false;
};

}  // namespace skybird
