// The rules of one level attempt: ammunition, power, hit points, points, stars, pause and the end.
#pragma once

#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/core/singleton.h"
#include "engine/core/template.h"
#include "engine/core/type_registry.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/tween/tween_handle.h"
#include "game/profile/birds_data_so.h"

namespace eng {
class Object;
}

namespace skybird {

class Bird;

/// What ended an attempt, as the result window tells it.
enum class AttemptEnd : int {
  None = 0,        ///< not ended yet
  Won = 1,         ///< the third star
  Ground = 2,      ///< fell or touched the ground with shots left
  Hazard = 3,      ///< touched a hazard
  Ammunition = 4,  ///< fell or touched the ground with no shots left
};

/// One per level scene. Every counter that carries a rule goes through the setters below, which
/// also push the change into the HUD; other components never write the backing fields.
///
/// Content and dumps see the backing fields (shotsCount, powerValue, HPValue, starsCount) as
/// plain values: a level file that sets them must not end the level or open a window while it
/// loads. The rule-bearing setters are registered as operations of the same names as the
/// properties ("ShotsCount", "Power", "HP", "StarsCount", one int argument), so scripts and
/// buttons can still run the rules on purpose.
class GameController : public eng::Component, public eng::Singleton<GameController> {
 public:
  /// World speed multiplier read each frame by everything that scrolls; raised by AddPoint.
  float speed = 1;
  /// Ammunition left; write through SetShotsCount.
  int shotsCount = 0;
  /// Kick power; write through SetPower.
  int powerValue = 0;
  /// Hit points left; write through SetHP.
  int HPValue = 0;
  /// The player bird; its object's world y is "the bird's height" of every rule.
  eng::Handle<Bird> bird;
  eng::Handle<eng::Rigidbody2D> birdBody;
  /// The fire-mode flame under the bird (scaled by the flight control and the cap bonus).
  eng::Handle<eng::Object> Fire;
  /// Set by the HUD when the height record is beaten in this attempt.
  bool isNewRecord = false;
  /// Stars of this attempt; write through SetStarsCount.
  int starsCount = 0;
  int points = 0;
  /// The free-ammunition offer has been spent in this attempt.
  bool IsHelpedAds = false;
  /// The continue offer has been made in this attempt, or is barred (fall below -15).
  bool IsContinuedForAds = false;
  /// Ground character templates; one is drawn at random for each arrival.
  std::vector<eng::TemplateRef> characters;
  /// Mean physics steps between ground characters.
  int freqChar = 1000;
  /// Physics steps left before the next ground character.
  int freqCharCounter = 10;
  /// Points pop-up and ammunition pop-up templates.
  eng::TemplateRef scoreGO;
  eng::TemplateRef shotGO;
  /// The bird catalogue (content writes "birds").
  eng::Asset<BirdsDataSO> birdsData;
  /// Catalogue entry of the selected bird, taken at creation.
  BirdData birdData;
  /// The HUD canvas, created at creation.
  eng::TemplateRef canvasTemplate;
  /// Campaign number from the scene name ("Level12" -> 12); 0 for a scene without one.
  int levelNumber = 0;
  /// The level is paused or over.
  bool isGamePaused = false;
  /// Frame counter of the fall check.
  int counter = 0;
  /// The running camera-restore routine, or none.
  eng::RoutineHandle cameraRoutine;
  /// The attempt has ended (continue offer or result window up); blocks shooting.
  bool isGameOvered = false;
  /// Why the attempt last ended (an AttemptEnd); set whenever an end stops game time.
  int endCause = static_cast<int>(AttemptEnd::None);
  /// The highest height shown on the height scale in this attempt, in km.
  int attemptHeight = 0;

  // --- Rule-bearing counters ----------------------------------------------------------------
  int ShotsCount() const { return shotsCount; }
  /// Floor 0, free-ammunition offer at 0 (until it is spent), cap at the bird's maxShots, HUD
  /// bar and count, force recomputed.
  void SetShotsCount(int v);
  int Power() const { return powerValue; }
  /// At least the bird's startPower; force recomputed.
  void SetPower(int v);
  int HP() const { return HPValue; }
  /// HUD icons; exactly 0 ends the attempt.
  void SetHP(int v);
  int StarsCount() const { return starsCount; }
  /// Star sound on a rise, HUD icons; exactly 3 wins the level.
  void SetStarsCount(int v);

  // --- Operations ---------------------------------------------------------------------------
  /// Pays points, raises the world speed and shows a points pop-up at `t` (the bird when none).
  /// The score stops at the largest int; a negative count (content the check refuses) is
  /// logged and counts nothing.
  void AddPoint(int count, eng::Handle<eng::Object> t = {});
  /// Changes the ammunition by a signed amount; a pop-up at `t` (the bird when none) if isShow.
  void AddBullets(int count, eng::Handle<eng::Object> t = {}, bool isShow = false);
  /// Ends the attempt, or costs one hit point when two or more are left above height -8.
  void GameOver(bool isForce);
  /// GameOver(false) for a harmful contact, remembering whether a hazard (true) or the ground
  /// (false) was touched, for the result window.
  void GameOverByContact(bool isHazard);
  void PauseGame();
  void ResumeGame();
  /// Starts the continue routine (blink, harm switched off for 3 s, game time running).
  void ContinueGame();
  /// The continue routine itself, for windows that start it on this component.
  eng::Routine ContinueRoutine();
  /// Restart: loads "Beach".
  void NewGame();
  /// Banks the attempt and loads "Menu".
  void ExitMenu();
  /// Shakes the camera and sets it upright 0.5 s after the last shake began.
  void ShakeOnCollision();

  /// The selected bird index as the profile holds it (0 without a profile).
  static int SelectedBirdIndex();
  /// World y of the bird object (0 without a bird).
  float BirdHeight() const;

  /// --check-content: what this component's rules need of the content.
  void CheckContent(std::vector<std::string>& problems) const override;
  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnAppBackground(bool paused) override;

  /// Field and operation registration (private state included).
  static void Describe(eng::TypeBuilder<GameController>& t);

 private:
  void CreateRandomCharacter();
  void ShowPopUp(const eng::TemplateRef& popUp, int count, eng::Handle<eng::Object> t,
                 bool isShots);
  eng::Routine CameraRestore();
  /// The cause of an end that is not forced: a hazard touched, else the ground or the fall,
  /// told apart by whether any shot was left.
  AttemptEnd LossCause() const;
  /// Set through GameOverByContact for the one GameOver it makes.
  bool hazardContact_ = false;
  /// The newest camera shake.
  eng::TweenHandle shake_;
  /// Level number from a scene name: "Level12" -> 12, anything else -> 0.
  static int LevelNumberFromScene(const std::string& scene);
  // Dumps show the running camera-restore routine by its id; content cannot start one.
  long long cameraRoutineId() const { return static_cast<long long>(cameraRoutine.id); }
  void ignoreCameraRoutineId(long long) {}
};

}  // namespace skybird
