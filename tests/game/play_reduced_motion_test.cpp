// Reduced motion and vibration on hits: the camera shake, the screen flash and the pop-ups'
// bounce only for players who have not asked for calm, and a buzz only for those who want one.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/device/device.h"
#include "game/play/shot_points.h"
#include "tests/game/play_test_level.h"

namespace {

using play_test::Level;

struct Case {
  const char* name;
  bool reduced;
  bool vibration;
};

class PlayHitFeel : public ::testing::TestWithParam<Case> {
 protected:
  /// A phone that vibrates, installed once the level has set the device up.
  void Vibrator() {
    eng::Device::SetVibrator({[] { return true; },
                              [this](float s, int ms) {
                                buzzes.push_back({s, ms});
                              }});
  }
  void TearDown() override { eng::Device::Reset(); }
  static float CameraTilt(Level& level) {
    const float z = level.camera->transform().eulerAngles().z;
    return std::abs(std::fmod(z + 540.0f, 360.0f) - 180.0f);
  }
  struct Buzz {
    float strength;
    int ms;
  };
  std::vector<Buzz> buzzes;
};

TEST_P(PlayHitFeel, ShakeFlashPopUpsAndBuzzFollowTheSettings) {
  const Case c = GetParam();
  Level level;
  level.Open();
  Vibrator();
  level.data->SetReducedMotion(c.reduced);
  level.data->SetVibration(c.vibration);
  // The ammunition pop-up with the game's own animation.
  level.gc->shotGO = std::make_shared<play_test::CodeTemplate>(
      "ShotPoints", [](eng::World& w, eng::Object* parent) {
        eng::Object* o = w.CreateObjectForBuild("ShotPoints", parent);
        auto* label = w.CreateObjectForBuild("Text", o)->AddComponent<eng::Text>();
        o->AddComponent<skybird::ShotPoints>()->text = label;
        std::string error;
        o->AddComponent<eng::Animator>()->SetController(
            w.assets().Get<eng::AnimatorController>("anims/popup_rise", error));
        return o;
      });
  level.PastCountDown();
  level.gc->SetHP(3);
  level.PlaceBird(10);

  level.Touch(level.Thing("Plane", "Obstacle"));
  level.Run(0.1);
  if (c.reduced)
    EXPECT_LT(CameraTilt(level), 1e-3f) << "no shake";
  else
    EXPECT_GT(CameraTilt(level), 0.1f) << "the camera shakes";
  eng::Animator* popUp = nullptr;
  for (eng::Object* o : level.world.AllObjects())
    if (o->GetComponent<skybird::ShotPoints>()) popUp = o->GetComponent<eng::Animator>();
  ASSERT_NE(popUp, nullptr);
  EXPECT_EQ(popUp->state(), c.reduced ? "Calm" : "Rise");

  level.Run(1);
  level.Touch(level.Thing("Cloud", "Untagged"));  // a hazard: a hit point, and the flash
  level.Run(0.1);
  ASSERT_EQ(level.gc->HP(), 2);
  eng::Image* flash = level.damage;
  if (c.reduced) {
    EXPECT_EQ(flash->color.a, 0) << "no flash";
  } else {
    EXPECT_GT(flash->color.a, 0.1f);
  }

  ASSERT_EQ(buzzes.size(), c.vibration ? 2u : 0u) << "one for each hit";
  if (c.vibration) {
    EXPECT_GT(buzzes[0].ms, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, PlayHitFeel,
                         ::testing::Values(Case{"AsItWas", false, true},
                                           Case{"ReducedMotion", true, true},
                                           Case{"NoVibration", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
