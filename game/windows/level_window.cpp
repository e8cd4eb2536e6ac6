// Result window: the opening steps, the star reveal, the buttons and the doubled coins.
#include "game/windows/level_window.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/menu/localize_now.h"
#include "game/play/bird_controller.h"
#include "game/play/game_controller.h"
#include "game/play/gameplay_ui.h"
#include "game/play/height_scroll.h"
#include "game/profile/data.h"
#include "game/services/ads_manager.h"
#include "game/services/audio_manager.h"
#include "game/services/haptics.h"
#include "game/windows/free_for_ads.h"

namespace skybird {

namespace {

const eng::TypeRegistration<LevelWindow> kReg("LevelWindow",
                                              [](auto& t) { LevelWindow::Describe(t); });

// Seconds of real time between two stars of the reveal.
constexpr double kStarStep = 0.5;

void SetActive(const eng::Handle<eng::Object>& o, bool active) {
  if (eng::Object* obj = o.get()) obj->SetActive(active);
}

void SetSounds(bool isPlay) {
  if (AudioManager* audio = AudioManager::Instance()) audio->SetSounds(isPlay);
}

}  // namespace

void LevelWindow::Describe(eng::TypeBuilder<LevelWindow>& t) {
  t.field("adsBtnGO", &LevelWindow::adsBtnGO);
  t.field("stars", &LevelWindow::stars);
  t.field("recordLabel", &LevelWindow::recordLabel);
  t.field("coinsLabel", &LevelWindow::coinsLabel);
  t.field("NewRecordLabel", &LevelWindow::NewRecordLabel);
  t.field("okBtnGO", &LevelWindow::okBtnGO);
  t.field("restartBtnGO", &LevelWindow::restartBtnGO);
  t.field("isAdded", &LevelWindow::isAdded);
  t.field("heightLabel", &LevelWindow::heightLabel);
  t.field("endLines", &LevelWindow::endLines);
  t.field("nextBtnGO", &LevelWindow::nextBtnGO);

  t.op("OnHomeBtnClick", &LevelWindow::OnHomeBtnClick);
  t.op("OnAgainBtnClick", &LevelWindow::OnAgainBtnClick);
  t.op("OnNextBtnClick", &LevelWindow::OnNextBtnClick);
  t.op("OnX2Button", &LevelWindow::OnX2Button);
  t.op("OnAdsClosed", &LevelWindow::OnAdsClosed);
  t.op("Reward", &LevelWindow::Reward);
  t.op("RewardFailed", &LevelWindow::RewardFailed);
}

int LevelWindow::AttemptStars() {
  const GameController* gc = GameController::Instance();
  return gc ? gc->starsCount : 0;
}

int LevelWindow::AttemptPoints() {
  const GameController* gc = GameController::Instance();
  return gc ? gc->points : 0;
}

void LevelWindow::OnEnable() {
  const GameController* gc = GameController::Instance();
  if (!gc)
    eng::Log::Warning("LevelWindow: no GameController in the scene; showing an empty result");

  // Opened by a contact or a routine, mid-frame: its words must be right in this frame.
  LocalizeNow(object());
  for (const auto& star : stars) SetActive(star, false);

  const int s = AttemptStars();
  if (AudioManager* audio = AudioManager::Instance()) {
    if (s == 3) {
      audio->Win();
      haptics::Win();
    } else
      audio->Finish();
  }

  StartRoutine(ShowStars());

  // Presses on the window must not reach the bird's press area underneath.
  if (BirdController* bc = BirdController::Instance()) bc->SetActiveCollider(false);

  if (GameplayUI* ui = GameplayUI::Instance())
    if (FreeForAds* offer = ui->AdsWindow.get()) offer->StopAndHide();

  if (gc && gc->isNewRecord) SetActive(NewRecordLabel, true);

  const Data* data = Data::Instance();
  if (eng::Text* label = recordLabel.get())
    label->text = std::to_string(data ? data->heightRecord : 0) + "km";
  if (eng::Text* label = coinsLabel.get()) label->text = std::to_string(AttemptPoints());
  // Doubling nothing is no offer: an attempt without coins has no x2 button.
  if (AttemptPoints() <= 0) SetActive(adsBtnGO, false);
  if (eng::Text* label = heightLabel.get()) {
    // The scale keeps the highest height of the attempt, the one its label showed and the
    // record was taken from (the bird may have risen a little since its last step, and a
    // result above the record it just set would read wrong); an attempt over before the
    // scale's first step shows where the bird is.
    const int km = !gc                     ? 0
                   : gc->attemptHeight > 0 ? gc->attemptHeight
                                           : std::max(0, HeightScroll::HeightKm(gc->BirdHeight()));
    label->text = std::to_string(km) + "km";
  }
  const int cause = gc ? gc->endCause : 0;
  for (std::size_t i = 0; i < endLines.size(); ++i)
    SetActive(endLines[i], static_cast<int>(i) + 1 == cause);
  SetActive(nextBtnGO, false);

  StoreStars(s);
}

void LevelWindow::OnDisable() {
  if (BirdController* bc = BirdController::Instance()) bc->SetActiveCollider(true);
}

void LevelWindow::StoreStars(int attemptStars) {
  Data* data = Data::Instance();
  const GameController* gc = GameController::Instance();
  if (!data || !gc) {
    eng::Log::Warning(
        "LevelWindow: no profile or game controller; the level's stars are not stored");
    return;
  }
  // A scene without a level number (0) matches no record, so it stores nothing.
  for (LevelData& level : data->GetLevels()) {
    if (level.levelNumber != gc->levelNumber) continue;
    // Stored stars never go down.
    if (level.starsCount < attemptStars) {
      level.starsCount = attemptStars;
      data->SaveLevels();
    }
    return;
  }
}

eng::Routine LevelWindow::ShowStars() {
  for (std::size_t i = 0;; ++i) {
    // The attempt's stars are read at every step, as the reveal goes.
    const int s = AttemptStars();
    if (static_cast<int>(i) >= s || i >= stars.size()) {
      if (static_cast<int>(i) < s)
        eng::Log::Warning("LevelWindow: only " + std::to_string(stars.size()) +
                          " star images for " + std::to_string(s) + " stars");
      SetActive(okBtnGO, true);
      if (restartBtnGO && s <= 2) SetActive(restartBtnGO, true);
      if (s >= 3 && nextBtnGO && !NextLevelScene().empty()) SetActive(nextBtnGO, true);
      co_return;
    }
    SetActive(stars[i], true);
    co_await eng::WaitRealSeconds(kStarStep);
  }
}

void LevelWindow::OnHomeBtnClick() {
  world().LoadScene("Menu");
}

std::string LevelWindow::NextLevelScene() const {
  const GameController* gc = GameController::Instance();
  if (!gc || gc->levelNumber <= 0) return "";
  const std::string next = "Level" + std::to_string(gc->levelNumber + 1);
  return world().HasScene(next) ? next : "";
}

void LevelWindow::OnNextBtnClick() {
  const std::string next = NextLevelScene();
  if (next.empty()) {
    eng::Log::Warning("LevelWindow: no level after this one; going to the menu");
    world().LoadScene("Menu");
    return;
  }
  world().LoadScene(next);
}

void LevelWindow::OnAgainBtnClick() {
  world().LoadScene(world().activeSceneName());
}

void LevelWindow::OnX2Button() {
  if (isAdded) return;
  isAdded = true;
  SetSounds(false);
  // The manager binds the three outcomes to this request and retires them when it ends.
  if (AdsManager* ads = AdsManager::Instance()) {
    ads->RequestRewarded(*this, &LevelWindow::Reward, &LevelWindow::RewardFailed,
                         &LevelWindow::OnAdsClosed);
    return;
  }
  eng::Log::Warning("LevelWindow: no AdsManager; the doubled coins cannot be offered");
  RewardFailed();
}

void LevelWindow::Reward() {
  SetSounds(true);
  const int points = AttemptPoints();
  Data* data = Data::Instance();
  // The label and the button tell the player the coins were doubled: only when they were.
  if (!data || !data->AddCoins(points)) {
    eng::Log::Warning("LevelWindow: the doubled coins (" + std::to_string(points) +
                      ") were not added to the balance");
    return;
  }
  if (eng::Text* label = coinsLabel.get()) label->text = std::to_string(points * 2);
  SetActive(adsBtnGO, false);
}

// Closed early or failed, the coins stay single and the button stays, spent (isAdded).
void LevelWindow::OnAdsClosed() {
  SetSounds(true);
}

void LevelWindow::RewardFailed() {
  SetSounds(true);
}

}  // namespace skybird
