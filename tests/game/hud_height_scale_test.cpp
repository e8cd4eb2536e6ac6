// The HUD's height scale: kilometres from the bird's height, the two markers, and the record
// that only a strictly greater height beats.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/ui/text.h"
#include "game/play/height_scroll.h"
#include "game/profile/data.h"
#include "tests/game/hud_test_env.h"

namespace skybird {
namespace {

// Checks the conversion from height to kilometres on its own, then the scale at work in a running
// world. The fixture makes the stored data, the bird and a controller that brings the HUD. A test
// calls Start to plant the old record before the first frame, then FlyTo to move the bird and let
// the scale catch up, and reads the markers, label and stored record.
TEST(HeightKm, FollowsTheIntegerFormula) {
  struct Case {
    float y;
    int km;
  };
  // The rows fit y cut to a whole number, times 0.3375, cut again, plus 5: 2.99 gives 2, then
  // 0.675, then 0, so 5 km. Both cuts go towards zero, so -2.99 gives 5 as well. 1e30 counts as
  // 1e9, and NaN as 0.
  const Case cases[] = {
      {-3, 4},
      {-2.99f, 5},
      {0, 5},
      {2.99f, 5},
      {3, 6},
      {400, 140},
      {-400, -130},
      {11.9f, 8},
      {-15.5f, 0},
      {1e30f, 337500005},
      {std::nanf(""), 5},
  };
  for (const Case& c : cases) EXPECT_EQ(HeightScroll::HeightKm(c.y), c.km) << "y = " << c.y;
}

class HeightScaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data = env.world.CreateObject("Data")->AddComponent<Data>();
    bird = env.MakeBird({0, 0, 0});
    gc = env.MakeController(bird, /*withHud=*/true);
    scale = env.world.FindObjectOfType<HeightScroll>();
    ASSERT_NE(scale, nullptr) << "the HUD template carries the height scale";
    ASSERT_TRUE(scale->slider && scale->record && scale->heightLabel);
  }
  void Start(int record) {
    data->heightRecord = record;
    env.Frames(1);  // starts: the record marker goes to the stored record
  }
  void FlyTo(float y) {
    bird->transform().setPosition({0, y, 0});
    env.Frames(2);  // at least one physics step
  }
  eng::Vec3 Slider() const { return scale->slider->transform().localPosition(); }
  eng::Vec3 Record() const { return scale->record->transform().localPosition(); }

  hud_test::Env env;
  Data* data = nullptr;
  Bird* bird = nullptr;
  GameController* gc = nullptr;
  HeightScroll* scale = nullptr;
};

TEST_F(HeightScaleTest, RecordMarkerStartsAtTheStoredRecord) {
  Start(37);
  EXPECT_EQ(Record(), eng::Vec3(8.4f, 37 - 240, 0));
}

TEST_F(HeightScaleTest, AnAbsurdStoredRecordLeavesTheMarkerFarBelowNotWrappedAbove) {
  // The marker stands at record - 240. In int arithmetic that would overflow here and could land
  // far above; as a float it stays near -2.147e9.
  Start(std::numeric_limits<int>::min());
  EXPECT_LT(Record().y, -2e9f);
}

TEST_F(HeightScaleTest, MarkerAndLabelShowTheHeightAtEachStep) {
  Start(200);
  FlyTo(400);
  EXPECT_EQ(scale->heightLabel->text, "140km");
  EXPECT_EQ(Slider(), eng::Vec3(9.16f, -100, 0));
  FlyTo(-3);
  EXPECT_EQ(scale->heightLabel->text, "4km");
  EXPECT_EQ(Slider(), eng::Vec3(9.16f, -236, 0));
  EXPECT_EQ(Record(), eng::Vec3(8.4f, -40, 0)) << "below the record nothing moves it";
  EXPECT_FALSE(gc->isNewRecord);
  EXPECT_EQ(data->heightRecord, 200);
}

TEST_F(HeightScaleTest, OnlyAStrictlyGreaterHeightBeatsTheRecord) {
  Start(6);
  FlyTo(3);  // 6 km: equal
  EXPECT_EQ(Record(), eng::Vec3(8.4f, 6 - 240, 0));
  EXPECT_FALSE(gc->isNewRecord);
  EXPECT_EQ(data->heightRecord, 6);

  FlyTo(6);  // 7 km
  EXPECT_EQ(Record(), eng::Vec3(8.4f, 7 - 240, 0));
  EXPECT_TRUE(gc->isNewRecord);
  EXPECT_EQ(data->heightRecord, 7);
}

TEST_F(HeightScaleTest, RecordMarkerRidesWithTheBirdAboveTheRecord) {
  Start(10);
  // Seven units add at least 2 km, so each of the twelve heights from 40 (18 km) to 117 is a new
  // record.
  for (float y = 40; y <= 120; y += 7) {
    FlyTo(y);
    EXPECT_EQ(Record().y, Slider().y) << "y = " << y;
    EXPECT_EQ(data->heightRecord, HeightScroll::HeightKm(y));
  }
}

TEST_F(HeightScaleTest, StandsStillWhileGameTimeIsStopped) {
  Start(0);
  FlyTo(30);
  const std::string shown = scale->heightLabel->text;
  env.world.time().timeScale = 0;
  // Frames still run, but no game time passes: the record stays at the 15 km of y = 30, below the
  // 106 km of y = 300.
  FlyTo(300);
  EXPECT_EQ(scale->heightLabel->text, shown);
  EXPECT_LT(data->heightRecord, HeightScroll::HeightKm(300));
}

}  // namespace
// A level taller than 240 km puts its finish at the top of the scale: the bird's marker, the
// finish and the record stay on the scale all the way up, and a record from a taller level
// waits at the top of a shorter one.
TEST_F(HeightScaleTest, ATallLevelsFinishIsTheTopOfTheScale) {
  eng::Object* finish = env.world.CreateObject("Finish");
  finish->setTag("LevelComplete");
  finish->transform().setPosition({0, 903.7f, 0});  // 309 km
  Start(400);
  ASSERT_EQ(scale->topKm, 309);
  EXPECT_EQ(Record().y, 0) << "a record above the finish waits at the top";
  FlyTo(903.7f);
  EXPECT_EQ(scale->heightLabel->text, "309km");
  EXPECT_FLOAT_EQ(Slider().y, 0);
  FlyTo(1200);  // past the finish (a won level's last steps)
  EXPECT_FLOAT_EQ(Slider().y, 0);
  FlyTo(-3);
  EXPECT_NEAR(Slider().y, 4 * 240.f / 309 - 240, 1e-3);
  FlyTo(437);  // 152 km: half way up the scale
  EXPECT_NEAR(Slider().y, 152 * 240.f / 309 - 240, 1e-3);
}

TEST_F(HeightScaleTest, ALowFinishKeepsOneUnitAKilometreAndAHigherRecordWaitsAtTheTop) {
  eng::Object* finish = env.world.CreateObject("Finish");
  finish->setTag("LevelComplete");
  finish->transform().setPosition({0, 163, 0});  // 60 km
  Start(309);
  EXPECT_EQ(scale->topKm, 240);
  EXPECT_EQ(Record(), eng::Vec3(8.4f, 0, 0));
  FlyTo(163);
  EXPECT_EQ(Slider(), eng::Vec3(9.16f, 60 - 240, 0));
}

TEST_F(HeightScaleTest, WithoutAFinishTheTopRisesWithTheBird) {
  Start(0);
  FlyTo(1000);  // 342 km
  EXPECT_EQ(scale->topKm, 342);
  EXPECT_EQ(Slider().y, 0);
  EXPECT_EQ(Record().y, 0);
  FlyTo(0);
  EXPECT_NEAR(Slider().y, 5 * 240.f / 342 - 240, 1e-3);
}

}  // namespace skybird
