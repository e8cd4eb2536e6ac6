// The rules of one level attempt and the pushes that keep the HUD in step with them.
#include "game/play/game_controller.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/device/device.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tweens.h"
#include "engine/ui/ui_system.h"
#include "game/content_checks.h"
#include "game/play/bird.h"
#include "game/play/bird_controller.h"
#include "game/play/bird_data_field.h"
#include "game/play/gameplay_ui.h"
#include "game/play/left_click.h"
#include "game/play/main_camera.h"
#include "game/play/score_points.h"
#include "game/play/shot_points.h"
#include "game/profile/data.h"
#include "game/services/attempt_log.h"
#include "game/services/audio_manager.h"
#include "game/services/backend_manager.h"
#include "game/windows/continue_window.h"
#include "game/windows/free_for_ads.h"

namespace skybird {
namespace {

// Stats of a bird for a level whose catalogue cannot be read: enough to fly and to lose, so
// a broken content file shows up as a plainly odd level instead of a crash or a division by 0.
BirdData FallbackBird() {
  BirdData b;
  b.name = "fallback";
  b.maxShots = 20;
  b.startShots = 20;
  b.maxPower = 50;
  b.startPower = 30;
  b.maxHP = 1;
  b.startHP = 1;
  return b;
}

}  // namespace

int GameController::SelectedBirdIndex() {
  Data* data = Data::Instance();
  return data ? data->selectedBirdIndex : 0;
}

float GameController::BirdHeight() const {
  return bird ? bird->transform().position().y : 0.0f;
}

int GameController::LevelNumberFromScene(const std::string& scene) {
  std::string digits = scene;
  for (std::size_t at = digits.find("Level"); at != std::string::npos; at = digits.find("Level"))
    digits.erase(at, 5);
  int n = 0;
  const char* end = digits.data() + digits.size();
  auto [ptr, ec] = std::from_chars(digits.data(), end, n);
  // "Beach" and anything else without a whole number is no campaign level: it touches no
  // level record.
  if (digits.empty() || ec != std::errc() || ptr != end || n < 0) {
    if (scene.find("Level") != std::string::npos)
      eng::Log::Warning("GameController: scene '" + scene +
                        "' has no campaign number; it is played as level 0");
    return 0;
  }
  return n;
}

// --- Creation and start ------------------------------------------------------------------

void GameController::Awake() {
  if (canvasTemplate)
    world().Instantiate(canvasTemplate);
  else
    eng::Log::Warning("GameController: no canvasTemplate set; the level has no HUD");

  levelNumber = LevelNumberFromScene(world().activeSceneName());
  // Every attempt's start, whether from the menu, the result window's retry or a script.
  if (BackendManager* backend = BackendManager::Instance()) backend->SetStat("LevelStart", levelNumber);

  int i = SelectedBirdIndex();
  const bool haveCatalogue = birdsData && !birdsData->info.empty();
  if (!haveCatalogue) {
    eng::Log::Error("GameController: no bird catalogue (birdsData); playing with fallback stats");
    birdData = FallbackBird();
  } else {
    if (i < 0 || i >= static_cast<int>(birdsData->info.size())) {
      eng::Log::Error("GameController: selected bird " + std::to_string(i) +
                      " is not in the catalogue; playing bird 0");
      i = 0;
    }
    birdData = birdsData->info[static_cast<std::size_t>(i)];
  }
  if (birdData.maxShots <= 0) {
    eng::Log::Error("GameController: bird '" + birdData.name +
                    "' has no ammunition cap; using the fallback cap");
    birdData.maxShots = FallbackBird().maxShots;
  }

  BirdDynamicData levels;
  if (Data* data = Data::Instance()) {
    const auto& records = data->birdsData.birds;
    if (i >= 0 && i < static_cast<int>(records.size()))
      levels = records[static_cast<std::size_t>(i)];
    else
      eng::Log::Warning("GameController: no profile record for bird " + std::to_string(i) +
                        "; no upgrades counted");
  }
  AttemptLog::Shared().Begin({world().activeSceneName(), i, levels.shotsValue, levels.powerValue,
                              levels.HpValue});
  const BirdStats stats = StatsFor(birdData, levels);
  shotsCount = stats.shots;  // plain: the cap and the HUD come at start
  SetPower(stats.power);
  SetHP(stats.hp);
  isNewRecord = false;
}

void GameController::Start() {
  CreateRandomCharacter();
  freqCharCounter = freqChar;
  SetShotsCount(shotsCount);
  world().time().timeScale = 1;
}

void GameController::CreateRandomCharacter() {
  if (characters.empty()) return;
  const int n = world().random().Range(0, static_cast<int>(characters.size()));
  const eng::TemplateRef& t = characters[static_cast<std::size_t>(n)];
  if (t)
    world().Instantiate(t);
  else
    eng::Log::Warning("GameController: character " + std::to_string(n) + " is empty");
}

// --- Frame and physics step ----------------------------------------------------------------

void GameController::FixedUpdate() {
  if (freqCharCounter < 0) {
    freqCharCounter = world().random().Range(freqChar - 20, freqChar + 20);
    CreateRandomCharacter();
  } else {
    freqCharCounter -= 1;
  }
}

void GameController::Update() {
  // A pad's Start: pauses a running attempt; on the pause window it closes the window opened
  // over it (the settings) or plays on.
  if (eng::Device::PausePressed() && !isGameOvered) {
    GameplayUI* ui = GameplayUI::Instance();
    const bool pauseShown = ui && ui->pauseWind && ui->pauseWind->activeSelf();
    auto* uiSystem = world().subsystem<eng::UiSystem>();
    if (!isGamePaused)
      PauseGame();
    else if (pauseShown && !(uiSystem && uiSystem->Back()))
      ResumeGame();
  }
  if (eng::Device::BackPressed()) {
    if (isGamePaused)
      world().LoadScene("Menu");
    else
      PauseGame();
  }
  if (counter == 7) {
    counter = 0;
    if (BirdHeight() < -15) {
      IsContinuedForAds = true;
      GameOver(false);
    }
  }
  counter += 1;
}

void GameController::OnAppBackground(bool paused) {
  if (!paused) return;
  Data* data = Data::Instance();
  if (data && points > data->scoresRecord) {
    data->scoresRecord = points;
    data->SaveRecord();
  }
  // A phone's system stops a game in the background; a desktop's lets it run on, and the bird
  // would fall unseen behind another window. So the level pauses as the player would, with the
  // pause window open to come back to. A paused or ended attempt keeps the window it shows.
  if (!isGamePaused && !isGameOvered) PauseGame();
}

// --- Counters --------------------------------------------------------------------------------

void GameController::SetShotsCount(int v) {
  shotsCount = v < 0 ? 0 : v;
  // No offer over a result or continue window: a penalty in the ending's own step comes late.
  if (v <= 0 && !IsHelpedAds && !isGameOvered) {
    GameplayUI* ui = GameplayUI::Instance();
    if (ui && ui->AdsWindow) ui->AdsWindow->Init();
  }
  if (shotsCount > birdData.maxShots) shotsCount = birdData.maxShots;
  if (GameplayUI* ui = GameplayUI::Instance()) {
    const float fill = birdData.maxShots > 0
                           ? static_cast<float>(shotsCount) / static_cast<float>(birdData.maxShots)
                           : 0.0f;
    ui->SetShots(fill);
    ui->SetShotsCount(shotsCount);
  }
  if (BirdController* bc = BirdController::Instance()) bc->CalculateForceAndGravity();
}

void GameController::SetPower(int v) {
  powerValue = v < birdData.startPower ? birdData.startPower : v;
  if (BirdController* bc = BirdController::Instance()) bc->CalculateForceAndGravity();
}

void GameController::SetHP(int v) {
  HPValue = v;
  if (GameplayUI* ui = GameplayUI::Instance()) ui->SetHPValue(HPValue);
  if (HPValue == 0) GameOver(false);
}

void GameController::SetStarsCount(int v) {
  if (v > starsCount)
    if (AudioManager* audio = AudioManager::Instance()) audio->StarCollect();
  starsCount = v;
  if (GameplayUI* ui = GameplayUI::Instance()) ui->SetStarsCount(starsCount);
  if (starsCount == 3) GameOver(true);
}

// --- Payments --------------------------------------------------------------------------------

void GameController::ShowPopUp(const eng::TemplateRef& popUp, int count, eng::Handle<eng::Object> t,
                               bool isShots) {
  eng::Object* parent = t.get();
  if (!parent && bird) parent = &bird->object();
  if (!popUp) {
    eng::Log::Warning(std::string("GameController: no ") + (isShots ? "shotGO" : "scoreGO") +
                      " pop-up template set");
    return;
  }
  eng::Object* o = world().Instantiate(popUp, parent);
  if (!o) return;
  // Reduced motion: the pop-up fades in and drifts up instead of bouncing.
  if (Data::MotionReduced())
    if (auto* anim = o->GetComponent<eng::Animator>()) anim->Play("Calm");
  if (isShots) {
    if (auto* p = o->GetComponentInChildren<ShotPoints>(true)) p->Init(count);
  } else {
    if (auto* p = o->GetComponentInChildren<ScorePoints>(true)) p->Init(count);
  }
}

void GameController::AddBullets(int count, eng::Handle<eng::Object> t, bool isShow) {
  // In 64 bits: a huge reward or penalty must clamp, not wrap round to the opposite sign.
  const long long sum = static_cast<long long>(shotsCount) + count;
  const long long lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  SetShotsCount(static_cast<int>(sum < lo ? lo : sum > hi ? hi : sum));
  if (BirdController* bc = BirdController::Instance()) bc->isCanOpenFire = shotsCount > 0;
  if (isShow) ShowPopUp(shotGO, count, t, true);
}

void GameController::AddPoint(int count, eng::Handle<eng::Object> t) {
  // Contacts that Box2D reports in the same step as the ending (a star, then a balloon hit)
  // arrive after the points were banked and the record saved: counted, they would show on the
  // result window and pay nothing. The attempt's score is the one it ended with.
  if (isGameOvered) return;
  if (count < 0) {
    // Content that would take points away would take coins at the end; the check refuses it.
    eng::Log::Warning("GameController: a hit worth " + std::to_string(count) + " points (" +
                      (t ? t->path() : std::string("no object")) + ") counts nothing");
    return;
  }
  // In 64 bits: the score stops at the largest number instead of wrapping round to negative.
  const long long sum = static_cast<long long>(points) + count;
  points = static_cast<int>(std::min<long long>(sum, std::numeric_limits<int>::max()));
  speed +=
      static_cast<float>(SelectedBirdIndex() + 1) * static_cast<float>(freqCharCounter) / 10000.0f;
  if (GameplayUI* ui = GameplayUI::Instance()) ui->SetPoints(points);
  ShowPopUp(scoreGO, count, t, false);
}

// --- End of the attempt ---------------------------------------------------------------------

void GameController::GameOver(bool isForce) {
  if (isGameOvered) return;
  if (!isForce && BirdHeight() > -8 && HPValue >= 2) {
    SetHP(HPValue - 1);
    return;
  }
  isGamePaused = true;
  isGameOvered = true;
  world().time().timeScale = 0;
  endCause = static_cast<int>(isForce ? AttemptEnd::Won : LossCause());
  // The operators' page counts wins per level and where attempts end.
  if (BackendManager* backend = BackendManager::Instance()) {
    if (isForce) backend->SetStat("LevelWin", levelNumber);
    backend->SetStat("AttemptEnd", endCause);
  }

  Data* data = Data::Instance();
  if (data) {
    if (points > data->scoresRecord) data->scoresRecord = points;
    data->SaveRecord();
  } else {
    eng::Log::Warning("GameController: no profile; the attempt's records and coins are not kept");
  }

  GameplayUI* ui = GameplayUI::Instance();
  if (!isForce && !IsContinuedForAds && BirdHeight() >= 5) {
    if (ui && ui->ContinueWindow) {
      ui->ContinueWindow->object().SetActive(true);
      ui->ContinueWindow->Init();
      IsContinuedForAds = true;
      return;
    }
    // Without the offer's window the attempt must still end, or the level would stand still
    // with nothing on screen; it goes to the result window as a declined offer would.
    eng::Log::Warning("GameController: the HUD has no ContinueWindow; going to the result");
    IsContinuedForAds = true;
  }
  if (ui && ui->FinalWindow)
    ui->FinalWindow->SetActive(true);
  else
    eng::Log::Warning("GameController: the HUD has no FinalWindow");
  if (data) data->AddCoins(points);
}

void GameController::GameOverByContact(bool isHazard) {
  hazardContact_ = isHazard;
  GameOver(false);
  hazardContact_ = false;
}

AttemptEnd GameController::LossCause() const {
  if (hazardContact_) return AttemptEnd::Hazard;
  const BirdController* bc = BirdController::Instance();
  const bool inFireMode = bc && bc->inCap > 0;
  return shotsCount <= 0 && !inFireMode ? AttemptEnd::Ammunition : AttemptEnd::Ground;
}

void GameController::PauseGame() {
  isGamePaused = true;
  if (AudioManager* audio = AudioManager::Instance()) audio->SetSounds(false);
  if (GameplayUI* ui = GameplayUI::Instance(); ui && ui->pauseWind) ui->pauseWind->SetActive(true);
  world().time().timeScale = 0;
}

void GameController::ResumeGame() {
  isGamePaused = false;
  if (AudioManager* audio = AudioManager::Instance()) audio->SetSounds(true);
  if (GameplayUI* ui = GameplayUI::Instance(); ui && ui->pauseWind) ui->pauseWind->SetActive(false);
  world().time().timeScale = 1;
}

void GameController::ExitMenu() {
  if (Data* data = Data::Instance()) {
    if (points > data->scoresRecord) data->scoresRecord = points;
    data->SaveRecord();
    data->AddCoins(points);
  }
  isGameOvered = true;
  world().LoadScene("Menu");
}

void GameController::NewGame() {
  points = 0;
  world().LoadScene("Beach");
  world().time().timeScale = 1;
}

// --- Camera shake ----------------------------------------------------------------------------

void GameController::ShakeOnCollision() {
  if (Data::MotionReduced()) return;
  eng::Camera* camera = eng::Camera::Main(world());
  if (!camera) return;
  shake_ = eng::Tweens::ShakeRotation(camera->object(), 0.5f, {0, 0, 10}, 10, 90, true);
  if (cameraRoutine) StopRoutine(cameraRoutine);
  cameraRoutine = StartRoutine(CameraRestore());
}

eng::Routine GameController::CameraRestore() {
  co_await eng::WaitSeconds(0.5);
  // A shake started while another was running ends on the tilted rotation it started from,
  // and it ends in this frame or the next: upright is written once it is over, after the
  // frame's tweens, or the camera would stay tilted.
  if (shake_.IsActive()) co_await eng::WaitUntil([this] { return !shake_.IsActive(); });
  co_await eng::WaitEndOfFrame();
  if (eng::Camera* camera = eng::Camera::Main(world()))
    camera->transform().setRotation(eng::Quat(1, 0, 0, 0));
  cameraRoutine = {};
}

// --- Continue ---------------------------------------------------------------------------------

void GameController::ContinueGame() {
  StartRoutine(ContinueRoutine());
}

eng::Routine GameController::ContinueRoutine() {
  std::vector<eng::Handle<eng::SpriteRenderer>> renderers;
  if (bird) {
    std::vector<eng::SpriteRenderer*> found;
    bird->object().GetComponentsInChildren(found, true);
    for (auto* r : found) renderers.emplace_back(r);
  }
  ResumeGame();
  if (bird) bird->isCollisionEnabled = false;
  auto paint = [&renderers](float alpha) {
    for (auto& r : renderers)
      if (r) r->color = eng::Color{1, 1, 1, alpha};
  };
  for (int n = 10; n >= 5; --n) {
    paint(0);
    co_await eng::WaitSeconds(n / 30.0);
    paint(1);
    co_await eng::WaitSeconds(n / 30.0);
  }
  if (bird) bird->isCollisionEnabled = true;
}

// --- Registration -----------------------------------------------------------------------------

void GameController::CheckContent(std::vector<std::string>& problems) const {
  checks::RequireSet(bird, "bird", problems);
  checks::RequireSet(birdBody, "birdBody", problems);
  checks::RequireSet(canvasTemplate, "canvasTemplate", problems);
  checks::RequireSet(birdsData, "birdsData", problems);
  checks::RequireSet(scoreGO, "scoreGO", problems);
  checks::RequireSet(shotGO, "shotGO", problems);
  checks::RequireEntries(characters, 1, "characters", "ground characters to send", problems);
  // What a played scene (a campaign level or the beach) holds beside its game controller: the
  // flight controls, the camera, the stars that win it and the finish line the height scale
  // and the level's picture mark. A base scene that levels extend holds only part of it.
  const std::string& scene = world().activeSceneName();
  const bool played =
      scene == "Beach" || (scene.rfind("Level", 0) == 0 && scene.size() > 5 &&
                           scene.find_first_not_of("0123456789", 5) == std::string::npos);
  if (!played) return;
  int controllers = 0, mainAreas = 0, boostAreas = 0, cameras = 0, stars = 0, finishes = 0;
  for (const eng::Object* o : world().AllObjects(true)) {
    controllers += o->GetComponent<GameController>() ? 1 : 0;
    mainAreas += o->GetComponent<BirdController>() ? 1 : 0;
    boostAreas += o->GetComponent<LeftClick>() ? 1 : 0;
    cameras += o->GetComponent<MainCamera>() ? 1 : 0;
    stars += o->CompareTag("Star") ? 1 : 0;
    finishes += o->CompareTag("LevelComplete") ? 1 : 0;
  }
  auto need = [&](int n, const char* what) {
    if (n != 1)
      problems.push_back(std::string("scene: needs exactly one ") + what + ", has " +
                         std::to_string(n));
  };
  need(controllers, "GameController");
  need(mainAreas, "BirdController (the main press area)");
  need(boostAreas, "LeftClick (the second press area)");
  need(cameras, "MainCamera");
  need(finishes, "object tagged \"LevelComplete\" (the finish line)");
  if (stars < 3)
    problems.push_back(
        "scene: needs at least 3 objects tagged \"Star\" (the third wins the "
        "level), has " +
        std::to_string(stars));
}

void GameController::Describe(eng::TypeBuilder<GameController>& t) {
  t.field("speed", &GameController::speed);
  t.field("shotsCount", &GameController::shotsCount);
  t.field("powerValue", &GameController::powerValue);
  t.field("HPValue", &GameController::HPValue);
  t.field("bird", &GameController::bird);
  t.field("birdBody", &GameController::birdBody);
  t.field("Fire", &GameController::Fire);
  t.field("isNewRecord", &GameController::isNewRecord);
  t.field("starsCount", &GameController::starsCount);
  t.field("points", &GameController::points);
  t.field("IsHelpedAds", &GameController::IsHelpedAds);
  t.field("IsContinuedForAds", &GameController::IsContinuedForAds);
  t.field("characters", &GameController::characters);
  t.field("freqChar", &GameController::freqChar);
  t.field("freqCharCounter", &GameController::freqCharCounter);
  t.field("scoreGO", &GameController::scoreGO);
  t.field("shotGO", &GameController::shotGO);
  t.field("birdsData", &GameController::birdsData);
  t.field("birdData", &GameController::birdData);
  t.field("canvasTemplate", &GameController::canvasTemplate);
  t.field("levelNumber", &GameController::levelNumber);
  t.field("isGamePaused", &GameController::isGamePaused);
  t.field("counter", &GameController::counter);
  t.property("cameraRoutine", &GameController::cameraRoutineId,
             &GameController::ignoreCameraRoutineId);
  t.field("isGameOvered", &GameController::isGameOvered);
  t.field("endCause", &GameController::endCause);
  t.field("attemptHeight", &GameController::attemptHeight);
  // The rule-bearing setters, by the names of their properties.
  t.op("ShotsCount", &GameController::SetShotsCount);
  t.op("Power", &GameController::SetPower);
  t.op("HP", &GameController::SetHP);
  t.op("StarsCount", &GameController::SetStarsCount);
  t.op("AddPoint", &GameController::AddPoint);
  t.op("AddBullets", &GameController::AddBullets);
  t.op("GameOver", &GameController::GameOver);
  t.op("GameOverByContact", &GameController::GameOverByContact);
  t.op("PauseGame", &GameController::PauseGame);
  t.op("ResumeGame", &GameController::ResumeGame);
  t.op("ContinueGame", &GameController::ContinueGame);
  t.op("NewGame", &GameController::NewGame);
  t.op("ExitMenu", &GameController::ExitMenu);
  t.op("ShakeOnCollision", &GameController::ShakeOnCollision);
}

namespace {
const eng::TypeRegistration<GameController> kReg("GameController",
                                                 [](auto& t) { GameController::Describe(t); });
}  // namespace

}  // namespace skybird
