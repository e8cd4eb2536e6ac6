// A first-time player's view of a shipped level: the count-down on screen as it is logged, the
// hint of a profile's first attempts, the pause window's switches, the height scale's marks and
// the pop-ups drawn under the HUD.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/engine_setup.h"
#include "engine/audio/audio_listener.h"
#include "engine/content/content_library.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/device/data_dir.h"
#include "engine/render/camera.h"
#include "engine/render/screen_rect.h"
#include "engine/device/device.h"
#include "engine/storage/prefs_store.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_system.h"
#include "game/launch_settings.h"
#include "game/menu/localization.h"
#include "game/menu/settings_window.h"
#include "game/play/bird.h"
#include "game/play/bird_controller.h"
#include "game/play/count_down_view.h"
#include "game/play/game_controller.h"
#include "game/play/gameplay_ui.h"
#include "game/play/height_scroll.h"
#include "game/profile/data.h"
#include "game/services/audio_manager.h"
#include "game/windows/continue_window.h"
#include "game/windows/free_for_ads.h"
#include "tests/engine/storage_scratch_dir.h"
#include "tests/game/label_fit.h"

namespace {

/// 1/64 s is exact in binary: the count-down's 0.8 s steps land on known frames.
constexpr double kDt = 1.0 / 64;

/// A shipped level scene loaded as start-up loads it, on a profile of its own.
class ShippedLevel : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::DataDir::SetCurrent(dir.path().string());
    eng::Device::Reset();
    setup = std::make_unique<skybird::EngineSetup>(world, content, /*headless=*/true);
    world.SetSceneLoader(content.MakeSceneLoader());
    world.MakeCurrent();
    eng::Log::Clear();
  }
  void TearDown() override {
    setup->Shutdown();
    eng::AudioListener::SetVolume(1);
  }

  /// Loads the profile (or, when it is loaded, just the scene) and lets the level start.
  void Open(const std::string& scene = "Level1") {
    if (!data) {
      data = world.CreateObject("Data")->AddComponent<skybird::Data>();
      skybird::LaunchSettings::StartScene() = scene;
      data->StartGame();
      skybird::LaunchSettings::StartScene() = "Menu";
    } else {
      world.LoadScene(scene);
    }
    world.Frame(0);  // the scene loads at the end of this frame
    ASSERT_EQ(world.activeSceneName(), scene);
    gc = skybird::GameController::Instance();
    ui = skybird::GameplayUI::Instance();
    bc = skybird::BirdController::Instance();
    ASSERT_NE(gc, nullptr);
    ASSERT_NE(ui, nullptr);
    ASSERT_NE(bc, nullptr);
    view = ui->countDown.get();
    ASSERT_NE(view, nullptr) << "the HUD template holds the count-down";
    eng::Log::Clear();
  }
  void Run(double seconds) {
    for (long n = std::lround(seconds / kDt); n > 0; --n) world.Frame(kDt);
  }
  static bool Active(const eng::Handle<eng::Object>& o) { return o && o->activeInHierarchy(); }
  /// An object of the HUD by its path below the HUD's root.
  eng::Object* Find(const std::string& path) {
    eng::Object* o = world.FindByPath(ui->object().name() + "/" + path);
    EXPECT_NE(o, nullptr) << path;
    return o;
  }
  void Click(eng::Object& o) {
    setup->PressObject(o);
    world.Frame(kDt);
    setup->ReleaseObject(o);
    world.Frame(kDt);
  }
  /// Runs until the count-down logs "GO!"; false if it never does.
  bool RunToGo() {
    for (int n = 0; n < 1000; ++n) {
      if (LastCountLine() == "GO!") return true;
      world.Frame(kDt);
    }
    return false;
  }
  /// Runs SECONDS of game time (the tutorial slows it near the ground).
  void RunGame(double seconds) {
    const double end = world.time().time + seconds;
    for (int n = 0; n < 10000 && world.time().time < end && world.time().timeScale > 0; ++n)
      world.Frame(kDt);
  }
  /// The count-down's last line in the log, or "" before the first.
  static std::string LastCountLine() {
    std::string last;
    for (const std::string& l : eng::Log::Lines())
      if (l == "3" || l == "2" || l == "1" || l == "GO!") last = l;
    return last;
  }

  skybird_test::ScratchDir dir;
  eng::World world;
  eng::ContentLibrary content{SKYBIRD_TEST_CONTENT_DIR};
  std::unique_ptr<skybird::EngineSetup> setup;
  skybird::Data* data = nullptr;
  skybird::GameController* gc = nullptr;
  skybird::GameplayUI* ui = nullptr;
  skybird::BirdController* bc = nullptr;
  skybird::CountDownView* view = nullptr;
};

TEST_F(ShippedLevel, TheCountDownIsOnScreenInTheFramesItsLinesAreLogged) {
  Open();
  // Frame by frame: what the screen shows follows the newest line of the log, and "GO!" leaves
  // the screen 0.8 s of game time after its line.
  double goAt = -1;
  for (int frame = 0; frame < 400; ++frame) {
    world.Frame(kDt);
    const double t = world.time().time;
    const std::string line = LastCountLine();
    SCOPED_TRACE("at " + std::to_string(t) + " s of game time, last line '" + line + "'");
    if (line == "GO!" && goAt < 0) goAt = t;
    if (line == "3" || line == "2" || line == "1") {
      ASSERT_TRUE(Active(view->number));
      EXPECT_EQ(view->numberLabel->text, line);
      EXPECT_EQ(Find("CountDown/Number/Shadow")->GetComponent<eng::Text>()->text, line)
          << "the shadow shows the same digit in the same frame";
      EXPECT_FALSE(Active(view->go));
      EXPECT_FALSE(bc->isCanOpenFire);
    } else if (line == "GO!") {
      EXPECT_FALSE(Active(view->number));
      EXPECT_EQ(Active(view->go), t - goAt < 0.8 - 1e-6);
      EXPECT_TRUE(bc->isCanOpenFire);
    }
  }
  ASSERT_GE(goAt, 0) << "the count-down ended";
  EXPECT_NEAR(goAt, 2.4, 0.05) << "three steps of 0.8 s of game time";
  EXPECT_FALSE(Active(view->go));
}

TEST_F(ShippedLevel, TheHintShowsOnTheFirstThreeAttemptsOfAProfileOnly) {
  for (int attempt = 1; attempt <= 5; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    Open(attempt % 2 ? "Level1" : "Beach");
    Run(0.5);
    EXPECT_EQ(Active(view->hint), attempt <= 3);
    EXPECT_EQ(Active(view->waitLine), attempt <= 3);
    EXPECT_EQ(skybird::Data::Store().FindInt("Attempts").value_or(-1), attempt);
    ASSERT_TRUE(RunToGo());     // the wait line goes, the hint stays a little longer
    bc->isCanOpenFire = false;  // the bird hangs on without gravity, so the attempt goes on
    EXPECT_FALSE(Active(view->waitLine));
    EXPECT_EQ(Active(view->hint), attempt <= 3);
    RunGame(2.9);
    EXPECT_EQ(Active(view->hint), attempt <= 3);
    RunGame(0.2);
    EXPECT_FALSE(Active(view->hint));
  }
}

// Shots spent within the hint's seconds after "GO!" bring the free-shots offer up where the
// hint's boxes sit: the hint gives way to it.
TEST_F(ShippedLevel, TheHintGivesWayToTheFreeShotsOffer) {
  Open();
  ASSERT_TRUE(RunToGo());
  ASSERT_TRUE(Active(view->hint));
  gc->SetShotsCount(0);
  ASSERT_TRUE(ui->AdsWindow->IsOffered()) << "no ammunition opens the offer";
  RunGame(0.1);
  EXPECT_FALSE(Active(view->hint));
}

// From Level4 on the bird starts just above the ground and, left alone, falls onto it about a
// second after "GO!": while the hint shows, its boxes stay clear of the bird and of the column
// below it, down to the bottom of the screen, as the camera closes in and follows.
TEST_F(ShippedLevel, TheHintStaysClearOfTheBirdAndOfWhereItFalls) {
  for (const char* level : {"Level1", "Level4", "Level9", "Level16", "Level31", "Beach"}) {
    SCOPED_TRACE(level);
    skybird::Data::Store().SetInt("Attempts", 0);  // a new player's attempt: the hint shows
    Open(level);
    world.Frame(kDt);
    ASSERT_TRUE(Active(view->hint));
    const auto& layout = world.EnsureSubsystem<eng::UiSystem>();
    int frames = 0;
    for (; Active(view->hint) && frames < 1000; ++frames) {
      const eng::Camera* camera = eng::Camera::Main(world);
      ASSERT_NE(camera, nullptr);
      const eng::Vec3 at = gc->bird->transform().position();
      // The bird's picture is about 4.4 units across.
      const eng::Vec2 topLeft = camera->WorldToScreen(at + eng::Vec3(-2.2f, 2.2f, 0));
      const eng::Vec2 right = camera->WorldToScreen(at + eng::Vec3(2.2f, 0, 0));
      const eng::ScreenRect column{topLeft, {right.x, 720}};
      for (const char* box : {"CountDown/Hint/Left", "CountDown/Hint/Right"}) {
        const std::optional<eng::ScreenRect> r = layout.ScreenRectOf(*Find(box));
        ASSERT_TRUE(r.has_value()) << box;
        ASSERT_TRUE(r->Intersect(column).empty())
            << box << " covers x " << r->min.x << " to " << r->max.x << ", y " << r->min.y
            << " to " << r->max.y << "; at " << world.time().time << " s the bird's column is x "
            << column.min.x << " to " << column.max.x << " from y " << column.min.y;
      }
      world.Frame(kDt);
    }
    EXPECT_GT(frames, 64 * 3) << "the hint showed through the count-down";
  }
}

// The continue offer's picture and the height scale's marker show the bird in play.
TEST_F(ShippedLevel, TheContinueOfferAndTheHeightMarkerShowTheBirdInPlay) {
  for (int bird : {0, 1, 2}) {
    SCOPED_TRACE("bird " + std::to_string(bird));
    if (data) data->selectedBirdIndex = bird;
    skybird::Data::Store().SetInt("SelectedBirdIndex", bird);
    Open("Level4");
    Run(0.1);
    ASSERT_EQ(skybird::GameController::SelectedBirdIndex(), bird);
    auto sprite = [&](const std::string& path) {
      const eng::Image* image = Find(path)->GetComponent<eng::Image>();
      return image && image->sprite ? image->sprite.get()->name() : std::string();
    };
    const std::string n = std::to_string(bird);
    EXPECT_EQ(sprite("HeightScale/Slider"), "sprites/ui/hud_height_marker_" + n);
    ui->ContinueWindow->object().SetActive(true);
    EXPECT_EQ(sprite("ContinueWindow/Panel/Bird"), "sprites/game/bird_" + n + "_boom");
    ui->ContinueWindow->object().SetActive(false);
  }
}

TEST_F(ShippedLevel, AStoredCountOfAttemptsKeepsTheHintAwayAndABrokenOneShowsIt) {
  struct Case {
    const char* stored;
    bool hint;
  };
  // A count that is no count is kept aside and read as a fresh profile.
  const Case cases[] = {{"3", false}, {"2", true}, {"-4", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    skybird_test::ScratchDir own;
    eng::DataDir::SetCurrent(own.path().string());
    eng::PrefsStore& store = skybird::Data::Store();
    store.Open(eng::PrefsStore::DefaultPath(own.path().string()));
    store.SetInt("Attempts", std::stoi(c.stored));
    store.Flush();
    data = nullptr;
    Open();
    Run(0.5);
    EXPECT_EQ(Active(view->hint), c.hint);
  }
}

TEST_F(ShippedLevel, APressBeforeGoDoesNothingAndTheWaitLineSaysSo) {
  skybird::Data::Store().Open(eng::PrefsStore::DefaultPath(dir.path().string()));
  skybird::Data::Store().SetInt("Attempts", 10);  // no hint on this profile
  Open();
  Run(0.5);
  ASSERT_FALSE(Active(view->hint));
  ASSERT_FALSE(Active(view->waitLine));
  const int shots = gc->shotsCount;
  const float y = gc->BirdHeight();
  setup->PressObject(bc->object());
  world.Frame(kDt);
  setup->ReleaseObject(bc->object());
  Run(0.3);
  EXPECT_TRUE(Active(view->waitLine));
  EXPECT_EQ(gc->shotsCount, shots);
  EXPECT_NEAR(gc->BirdHeight(), y, 0.01f) << "no kick before GO!";
  ASSERT_TRUE(RunToGo());
  EXPECT_FALSE(Active(view->waitLine)) << "gone with GO!";
  setup->PressObject(bc->object());
  world.Frame(kDt);
  setup->ReleaseObject(bc->object());
  EXPECT_EQ(gc->shotsCount, shots - 1);
  EXPECT_FALSE(Active(view->waitLine));
}

TEST_F(ShippedLevel, ThePauseWindowsSwitchesAreThePlayersSettings) {
  Open();
  std::string error;
  eng::TemplateRef audioTemplate = content.GetTemplate("AudioManager", error);
  ASSERT_TRUE(audioTemplate) << error;
  world.Instantiate(audioTemplate);
  data->SetIsSoundEnbled(true);
  data->SetIsMusicEnbled(true);
  Run(2.6);
  gc->PauseGame();
  world.Frame(kDt);
  eng::Object* sound = Find("PauseWindow/Panel/Sound/Button");
  eng::Object* music = Find("PauseWindow/Panel/Music/Button");
  ASSERT_TRUE(sound && music);
  auto* soundToggle = sound->GetComponent<eng::Toggle>();
  auto* musicToggle = music->GetComponent<eng::Toggle>();
  EXPECT_TRUE(soundToggle->isOn());
  EXPECT_TRUE(musicToggle->isOn());
  EXPECT_EQ(eng::AudioListener::Volume(), 0) << "the pause is silent";

  Click(*sound);
  EXPECT_FALSE(data->IsSoundEnbled());
  EXPECT_EQ(skybird::Data::Store().FindInt("Sound"), 0);
  Click(*sound);
  EXPECT_TRUE(data->IsSoundEnbled());
  EXPECT_EQ(skybird::Data::Store().FindInt("Sound"), 1);
  EXPECT_EQ(eng::AudioListener::Volume(), 0) << "switched on, the sound waits for the resume";
  Click(*music);
  EXPECT_FALSE(data->IsMusicEnbled());
  EXPECT_EQ(skybird::Data::Store().FindInt("Music"), 0);

  gc->ResumeGame();
  EXPECT_EQ(eng::AudioListener::Volume(), 1);
  // Changed elsewhere (the menu's settings), the switches show it when the pause opens again.
  data->SetIsSoundEnbled(false);
  gc->PauseGame();
  world.Frame(kDt);
  EXPECT_FALSE(soundToggle->isOn());
  EXPECT_FALSE(musicToggle->isOn());
  gc->ResumeGame();
  EXPECT_EQ(eng::AudioListener::Volume(), 0) << "sound off: the resume keeps it silent";
}

// The pause window's switches are the settings window's: the same pictures on and off, and
// sound off crossed out as music off is.
TEST_F(ShippedLevel, ThePauseWindowsSwitchesLookLikeTheSettingsWindows) {
  Open();
  auto name = [](const eng::Asset<eng::Sprite>& a) { return a ? a.get()->name() : std::string(); };
  const auto* sound = Find("PauseWindow/Panel/Sound/Button")->GetComponent<eng::Toggle>();
  const auto* music = Find("PauseWindow/Panel/Music/Button")->GetComponent<eng::Toggle>();
  ASSERT_TRUE(sound && music);
  const std::vector<std::string> pause{name(sound->onSprite), name(sound->offSprite),
                                       name(music->onSprite), name(music->offSprite)};
  ASSERT_TRUE(world.LoadSceneNow("Menu"));
  const auto* settings = world.FindObjectOfType<skybird::SettingsWindow>(true);
  ASSERT_NE(settings, nullptr);
  const std::vector<std::string> menu{name(settings->soundsEnabled), name(settings->soundsDisabled),
                                      name(settings->musicEnabled), name(settings->musicDisabled)};
  EXPECT_EQ(pause, menu);
}

// A level won reads its own height on the HUD, the finish line's, not a kilometre less.
TEST_F(ShippedLevel, TheHudReadsTheFinishsHeightWhenTheLevelIsWon) {
  for (const char* level : {"Level1", "Level2", "Level16", "Level31", "Beach"}) {
    SCOPED_TRACE(level);
    Open(level);
    Run(0.1);
    eng::Object* line = nullptr;
    float starY = -1e9f;
    for (eng::Object* o : world.AllObjects(false)) {
      if (o->CompareTag("LevelComplete")) line = o;
      if (o->CompareTag("Star")) starY = std::max(starY, o->transform().position().y);
    }
    ASSERT_NE(line, nullptr);
    // The first two stars taken, the bird rises steadily from below the last until it meets it.
    for (eng::Object* o : world.AllObjects(false))
      if (o->CompareTag("Star") && o->transform().position().y < starY) world.Destroy(o);
    gc->starsCount = 2;
    eng::Vec3 at = gc->bird->transform().position();
    at.y = starY - 8;
    for (int frame = 0; frame < 400 && !ui->FinalWindow->activeSelf(); ++frame) {
      gc->bird->transform().setPosition(at);
      world.Frame(kDt);
      at.y += 0.2f;
    }
    ASSERT_TRUE(ui->FinalWindow->activeSelf())
        << "the level was won: " << gc->starsCount << " stars, over " << gc->isGameOvered;
    ASSERT_EQ(gc->starsCount, 3) << "by the last star, at " << gc->bird->transform().position().y;
    const int km = skybird::HeightScroll::HeightKm(line->transform().position().y);
    EXPECT_EQ(Find("HeightScale/Slider/Height/Label")->GetComponent<eng::Text>()->text,
              std::to_string(km) + "km");
  }
}

// The beach is reached from any level: the pause window shows a button to it, bound to the
// bird's restart control; it goes with the pause window.
TEST_F(ShippedLevel, ThePauseWindowLeadsToTheBeach) {
  Open("Level4");
  Run(0.5);
  eng::Object* button = world.FindByPath("BeachControls/ToBeach");
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->activeInHierarchy()) << "hidden while the level is played";
  Click(*Find("PauseButton"));
  ASSERT_TRUE(ui->pauseWind->activeInHierarchy());
  EXPECT_TRUE(button->activeInHierarchy());
  gc->ResumeGame();
  world.Frame(kDt);
  EXPECT_FALSE(button->activeInHierarchy()) << "it goes with the pause window";
  gc->PauseGame();
  world.Frame(kDt);
  ASSERT_TRUE(button->activeInHierarchy());
  Click(*button);
  world.Frame(kDt);
  EXPECT_EQ(world.activeSceneName(), "Beach");
  EXPECT_GT(world.time().timeScale, 0) << "the beach starts running";
}

TEST_F(ShippedLevel, TheHeightScaleMarksTheStarsAndTheFinish) {
  // Up to 240 km the scale holds one unit a kilometre with 240 km at its top; a taller level's
  // finish is the top, and the scale shrinks to hold it.
  for (const char* scene : {"Level1", "Level2", "Level31", "Beach"}) {
    SCOPED_TRACE(scene);
    Open(scene);
    world.Frame(kDt);
    std::vector<int> starKm;
    int finishKm = 0;
    for (eng::Object* o : world.AllObjects(false)) {
      const int km = skybird::HeightScroll::HeightKm(o->transform().position().y);
      if (o->CompareTag("Star")) starKm.push_back(km);
      if (o->CompareTag("LevelComplete")) finishKm = km;
    }
    std::sort(starKm.begin(), starKm.end());
    ASSERT_EQ(starKm.size(), 3u);
    const float top = static_cast<float>(std::max(240, finishKm));
    // The last star, just above the line, may stand a kilometre higher: at the top too.
    auto y = [&](int km) { return std::min(0.f, static_cast<float>(km) * 240.f / top - 240.f); };
    for (int i = 0; i < 3; ++i) {
      eng::Object* mark = Find("HeightScale/Marks/Star" + std::to_string(i));
      ASSERT_TRUE(mark && mark->activeInHierarchy());
      EXPECT_NEAR(mark->transform().localPosition().y, y(starKm[static_cast<std::size_t>(i)]),
                  1e-3);
    }
    eng::Object* finish = Find("HeightScale/Marks/Finish");
    ASSERT_TRUE(finish && finish->activeInHierarchy());
    EXPECT_NEAR(finish->transform().localPosition().y, y(finishKm), 1e-3);
    if (finishKm > 240) {
      EXPECT_EQ(finish->transform().localPosition().y, 0) << "at the top";
    }
  }
  // A star taken leaves the scale with it.
  eng::Object* star = nullptr;
  for (eng::Object* o : world.AllObjects(false))
    if (o->CompareTag("Star") &&
        (!star || o->transform().position().y < star->transform().position().y))
      star = o;
  ASSERT_NE(star, nullptr);
  world.Destroy(star);
  Run(0.1);
  EXPECT_FALSE(Find("HeightScale/Marks/Star0")->activeSelf());
  EXPECT_TRUE(Find("HeightScale/Marks/Star1")->activeSelf());
}

TEST_F(ShippedLevel, PopUpsDrawUnderTheHud) {
  Open();
  Run(2.6);
  gc->AddPoint(3);
  gc->AddBullets(4, {}, true);
  world.Frame(kDt);
  const std::vector<eng::Canvas*> order = world.EnsureSubsystem<eng::UiSystem>().DrawOrder();
  const eng::Canvas* hud = ui->object().GetComponent<eng::Canvas>();
  std::vector<std::string> before, after;
  bool seenHud = false;
  for (const eng::Canvas* c : order) {
    if (c == hud) {
      seenHud = true;
      continue;
    }
    const eng::Object* popUp = c->object().parent();
    std::string name = popUp ? popUp->name() : c->object().name();
    name = name.substr(0, name.find('('));
    (seenHud ? after : before).push_back(name);
  }
  ASSERT_TRUE(seenHud);
  EXPECT_EQ(before, (std::vector<std::string>{"ScorePoints", "ShotPoints"}));
  // Only the level's button to the beach, which shows with the pause window, is drawn over it.
  EXPECT_EQ(after, std::vector<std::string>{"BeachControls"});
}

// Each label of the HUD and its windows fits its box in every language, shown or hidden.
TEST_F(ShippedLevel, EveryLabelOfTheHudAndItsWindowsFitsItsBoxInEveryLanguage) {
  Open();
  int measured = 0;
  std::vector<std::string> overflowing = label_fit::Overflowing(ui->object(), &measured);
  // The level's own controls too (the button to the beach).
  for (const std::string& o : label_fit::Overflowing(*world.FindByPath("BeachControls"), &measured))
    overflowing.push_back(o);
  EXPECT_GE(measured, 10 * 19);
  EXPECT_TRUE(overflowing.empty()) << label_fit::Lines(overflowing);
}

TEST_F(ShippedLevel, EveryLabelOfTheHudAndItsWindowsSpeaksEveryLanguage) {
  Open();
  std::vector<skybird::Localization*> labels;
  ui->object().GetComponentsInChildren(labels, true);
  ASSERT_GE(labels.size(), 24u) << "count-down, hint, pause, continue, free shots and result";
  int fields = 0, sameAsEnglish = 0;
  for (const skybird::Localization* l : labels) {
    SCOPED_TRACE(l->object().path());
    ASSERT_FALSE(l->ENG.empty());
    for (const std::string* field :
         {&l->UA, &l->RU, &l->ESP, &l->POR, &l->ARA, &l->GER, &l->JPN, &l->CHN, &l->FR, &l->NOR,
          &l->TUR, &l->IND, &l->PL, &l->ITA, &l->CHE, &l->SLO, &l->SLK, &l->KOR}) {
      EXPECT_FALSE(field->empty());
      ++fields;
      sameAsEnglish += *field == l->ENG;
    }
    // CJK, Arabic, Cyrillic and the two price layouts never read as the English words.
    for (const std::string* field : {&l->UA, &l->RU, &l->ARA, &l->JPN, &l->CHN, &l->KOR})
      EXPECT_NE(*field, l->ENG);
  }
  // A few words are the same in some languages ("MENU"); a copied English column is not.
  EXPECT_LT(sameAsEnglish * 20, fields);
}

}  // namespace
