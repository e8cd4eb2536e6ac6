// The level HUD: shows what the game controller pushes and passes its buttons back.
#include "game/play/gameplay_ui.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "game/content_checks.h"
#include "game/play/count_down_view.h"
#include "game/play/game_controller.h"
#include "game/profile/birds_data_so.h"
#include "game/windows/continue_window.h"
#include "game/windows/free_for_ads.h"
#include "game/world/tween_scale.h"

namespace skybird {

// Shows the attempt's values on screen and turns button presses into game controller calls. Values
// arrive by push: the controller's setters call the Set methods here, which write straight to the
// widgets and keep no copy of the number. In the other direction, the click handlers look up the
// controller's instance, and its pause and resume then come back to switch pauseWind. Widget
// references are tested before use, so one left unset costs only its own display.
void GameplayUI::Awake() {
  // Drawn through the level's camera, so the HUD sits under overlay canvases such as a shown
  // advertisement.
  if (canvas) canvas->renderCamera = eng::Camera::Main(world());

  // Content slips show here once instead of as a dead counter later. damageImg may be empty.
  const auto missing = [this](const char* field) {
    eng::Log::Warning("GameplayUI on '" + object().path() + "': '" + field +
                      "' is not set; it will not be shown");
  };
  if (!tweenScaleShotsCount) missing("tweenScaleShotsCount");
  if (!shotsCountLabel) missing("shotsCountLabel");
  if (!shotsBar) missing("shotsBar");
  if (!pointsLabel) missing("pointsLabel");
  if (!pauseWind) missing("pauseWind");
  if (!canvas) missing("canvas");
  // SetStarsCount stops at the end of this list, so with two icons the third star would have
  // nothing to light.
  if (stars.size() < 3) missing("stars (three icons)");
}

// Expects a ready fraction: the controller divides the capped count by maxShots, so 5 shots of 20
// arrive as 0.25.
void GameplayUI::SetShots(float value) {
  if (shotsBar) shotsBar->setFillAmount(value);
}

void GameplayUI::SetPoints(int value) {
  if (pointsLabel) pointsLabel->text = std::to_string(value);
}

// The tween is requested on every push, even when the count has not changed.
void GameplayUI::SetShotsCount(int count) {
  if (tweenScaleShotsCount) tweenScaleShotsCount->MakeTweenOnce();
  if (shotsCountLabel) shotsCountLabel->text = std::to_string(count);
}

// Rewrites each icon rather than adding one, so a lower count also turns icons off: 2 lights the
// first two and hides the third.
void GameplayUI::SetStarsCount(int starsCount) {
  for (int i = 0; i < 3 && i < static_cast<int>(stars.size()); ++i)
    if (eng::Object* star = stars[i].get()) star->SetActive(i < starsCount);
}

// Runs over the whole list, whatever its length; zero or less hides every icon, and hit points
// beyond the list have no icon to show them.
void GameplayUI::SetHPValue(int hp) {
  for (int i = 0; i < static_cast<int>(hps.size()); ++i)
    if (eng::Object* icon = hps[i].get()) icon->SetActive(i < hp);
}

void GameplayUI::ShowCountDown(int step) {
  if (CountDownView* view = countDown.get()) view->Show(step);
}

void GameplayUI::OnEarlyPress() {
  if (CountDownView* view = countDown.get()) view->OnEarlyPress();
}

// The window is not opened here, because PauseGame does that along with muting sounds and stopping
// game time.
void GameplayUI::OnPauseClick() {
  if (GameController* gc = GameController::Instance()) gc->PauseGame();
}

void GameplayUI::OnResumeClick() {
  if (GameController* gc = GameController::Instance()) gc->ResumeGame();
}

// ExitMenu saves the record and pays the points as coins before it loads the menu.
void GameplayUI::OnExitClick() {
  if (GameController* gc = GameController::Instance()) gc->ExitMenu();
}

void GameplayUI::Describe(eng::TypeBuilder<GameplayUI>& t) {
  t.field("stars", &GameplayUI::stars);
  t.field("hps", &GameplayUI::hps);
  t.field("tweenScaleShotsCount", &GameplayUI::tweenScaleShotsCount);
  t.field("shotsCountLabel", &GameplayUI::shotsCountLabel);
  t.field("FinalWindow", &GameplayUI::FinalWindow);
  t.field("AdsWindow", &GameplayUI::AdsWindow);
  t.field("ContinueWindow", &GameplayUI::ContinueWindow);
  t.field("shotsBar", &GameplayUI::shotsBar);
  t.field("pointsLabel", &GameplayUI::pointsLabel);
  t.field("pauseWind", &GameplayUI::pauseWind);
  t.field("damageImg", &GameplayUI::damageImg);
  t.field("canvas", &GameplayUI::canvas);
  t.field("countDown", &GameplayUI::countDown);
  t.op("SetShots", &GameplayUI::SetShots);
  t.op("SetPoints", &GameplayUI::SetPoints);
  t.op("SetShotsCount", &GameplayUI::SetShotsCount);
  t.op("SetStarsCount", &GameplayUI::SetStarsCount);
  t.op("SetHPValue", &GameplayUI::SetHPValue);
  t.op("ShowCountDown", &GameplayUI::ShowCountDown);
  t.op("OnEarlyPress", &GameplayUI::OnEarlyPress);
  t.op("OnPauseClick", &GameplayUI::OnPauseClick);
  t.op("OnResumeClick", &GameplayUI::OnResumeClick);
  t.op("OnExitClick", &GameplayUI::OnExitClick);
}

void GameplayUI::CheckContent(std::vector<std::string>& problems) const {
  checks::RequireEntries(stars, 3, "stars", "one icon per star of a level", problems);
  // Every hit point a bird can reach through its upgrades needs its icon.
  if (!world().assets().HasLoader(typeid(BirdsDataSO))) return;
  std::string error;
  const eng::Asset<BirdsDataSO> catalogue =
      world().assets().Get<BirdsDataSO>(kBirdsCatalogueAsset, error);
  if (!catalogue) return;  // the catalogue's own check names what is wrong with it
  // The strict comparison keeps the first bird on a tie: maxHP values 2, 3, 3 give 3 and the
  // second bird's name.
  int most = 0;
  std::string whose;
  for (const BirdData& b : catalogue->info)
    if (b.maxHP > most) {
      most = b.maxHP;
      whose = b.name;
    }
  // The joined message is a temporary that lives until this call returns, which keeps its c_str()
  // pointer valid throughout.
  checks::RequireEntries(
      hps, static_cast<std::size_t>(most), "hps",
      ("hit-point icons for the largest maxHP of the catalogue, " + whose + "'s").c_str(),
      problems);
}

namespace {
const eng::TypeRegistration<GameplayUI> kReg("GameplayUI",
                                             [](auto& t) { GameplayUI::Describe(t); });
}  // namespace

}  // namespace skybird
