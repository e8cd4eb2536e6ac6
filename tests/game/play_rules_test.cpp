// The rules of an attempt as the bird's contacts drive them: obstacle penalties, hit points by
// height, the continue offer once, the fall check, stars and the win, the level number.
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/animator.h"
#include "engine/input/input_system.h"
#include "game/play/collecting_item.h"
#include "tests/game/play_test_level.h"

namespace {

using play_test::kStep;
using play_test::Level;

// --- Obstacles --------------------------------------------------------------------------------

struct PenaltyCase {
  int shots;
  const char* popUp;  // what the ammunition pop-up shows
  int left;           // ammunition afterwards (bird 0 holds at most 40)
};

class PlayObstaclePenalty : public ::testing::TestWithParam<PenaltyCase> {};

TEST_P(PlayObstaclePenalty, CostsOnePlusATenthAndNeverGoesBelowZero) {
  const PenaltyCase c = GetParam();
  Level level;
  level.Open();
  level.PastCountDown();
  level.gc->shotsCount = c.shots;  // plain, as a level holds it between changes
  eng::Object* obstacle = level.Thing("Plane", "Obstacle");
  level.Touch(obstacle);
  EXPECT_EQ(level.LastShotPopUp(), c.popUp);
  EXPECT_EQ(level.gc->shotsCount, c.left);
  EXPECT_EQ(level.bc->isCanOpenFire, c.left > 0);
  EXPECT_EQ(level.gc->HP(), 1);  // an obstacle costs ammunition, never a hit point
  EXPECT_FALSE(level.gc->isGameOvered);
  // The bird's model shows the hit, and the camera shakes.
  auto* anim = level.bird->CurrentBird()->GetComponent<eng::Animator>();
  EXPECT_EQ(anim->state(), "Boom");
  EXPECT_TRUE(level.gc->cameraRoutine);
}

INSTANTIATE_TEST_SUITE_P(Ammunition, PlayObstaclePenalty,
                         ::testing::Values(PenaltyCase{0, "-1", 0}, PenaltyCase{9, "-1", 8},
                                           PenaltyCase{10, "-2", 8}, PenaltyCase{25, "-3", 22},
                                           PenaltyCase{100, "-11", 40}));

TEST(PlayObstacle, TheSameObstacleTwiceInARowChargesOnceAnotherInBetweenRearmsIt) {
  Level level;
  level.Open();
  level.PastCountDown();
  level.gc->shotsCount = 30;
  eng::Object* a = level.Thing("PlaneA", "Obstacle");
  eng::Object* b = level.Thing("PlaneB", "Obstacle");
  level.Touch(a);
  EXPECT_EQ(level.gc->shotsCount, 26);  // 30 - 3 - 1
  level.Touch(a);
  EXPECT_EQ(level.gc->shotsCount, 26);
  level.Touch(b);
  EXPECT_EQ(level.gc->shotsCount, 23);
  level.Touch(a);
  EXPECT_EQ(level.gc->shotsCount, 20);
}

// The shipped obstacle kind: a blimp drifting through the bird's place charges one shot and a
// tenth once, takes no hit point, and does not charge again as it drifts back through.
TEST(PlayObstacle, TheShippedBlimpChargesOnceAsItDriftsThroughAndBackAgain) {
  Level level;
  level.Open();
  level.PastCountDown();
  level.gc->shotsCount = 30;
  const float y = 20;
  level.PlaceBird(y);
  std::string error;
  eng::TemplateRef blimp = level.content.GetTemplate("world/Blimp", error);
  ASSERT_TRUE(blimp) << error;
  const float x = level.birdObject->transform().position().x;
  eng::Object* root = level.world.Instantiate(blimp, {x, y + 50, 0}, eng::Quat(1, 0, 0, 0));
  eng::Object* hull = root->FindChild("Hull");
  ASSERT_NE(hull, nullptr);
  EXPECT_EQ(hull->tag(), "Obstacle");
  level.world.Frame(kStep);
  // On its way back from the right edge of its drift, 10 units right of the bird.
  hull->GetComponent<eng::Animator>()->SetNormalizedTime(0.55f);
  level.world.Frame(kStep);
  root->transform().setPosition({x, y, 0});
  auto hold = [&](double seconds) {
    for (long n = std::lround(seconds / kStep); n > 0; --n) {
      level.PlaceBird(y);
      level.world.Frame(kStep);
    }
  };
  hold(1);
  EXPECT_EQ(level.gc->shotsCount, 30) << "not there yet";
  for (int n = 0; n < 200 && level.gc->shotsCount == 30; ++n) hold(kStep);
  EXPECT_EQ(level.gc->shotsCount, 26);  // 30 - 3 - 1
  EXPECT_EQ(level.LastShotPopUp(), "-4");
  EXPECT_EQ(level.bird->CurrentBird()->GetComponent<eng::Animator>()->state(), "Boom");
  hold(3);  // through it and out on the left
  EXPECT_EQ(level.gc->shotsCount, 26);
  EXPECT_EQ(level.gc->HP(), 1);
  hold(12);  // out to the left and back through again: still the last obstacle touched
  EXPECT_EQ(level.gc->shotsCount, 26);
  EXPECT_FALSE(level.gc->isGameOvered);
}

TEST(PlayObstacle, CameraIsUprightHalfASecondAfterTheLastShake) {
  Level level;
  level.Open();
  level.PastCountDown();
  level.gc->ShakeOnCollision();
  level.Run(0.3);
  level.gc->ShakeOnCollision();
  level.Run(0.4);  // 0.7 s after the first: its restore was called off
  EXPECT_TRUE(level.gc->cameraRoutine);
  level.Run(0.16);  // the second shake has had its 0.5 s, and the frame or two it ends in
  EXPECT_FALSE(level.gc->cameraRoutine);
  const eng::Vec3 euler = level.camera->transform().eulerAngles();
  EXPECT_NEAR(std::fmod(euler.z + 180, 360) - 180, 0, 1e-3);
}

// --- Harmless things --------------------------------------------------------------------------

TEST(PlayContact, PressAreasDroppingsPickupsAndFliesDoNothing) {
  Level level;
  level.Open();
  level.PastCountDown();
  level.gc->SetHP(2);
  const int shots = level.gc->shotsCount;
  for (const auto& [name, tag] :
       {std::pair{"LeftClickArea", "Untagged"}, std::pair{"MyBirdController", "Untagged"},
        std::pair{"Bullet(Clone)", "Untagged"}, std::pair{"Berries", "CollectingItem"},
        std::pair{"Bug", "Fly"}}) {
    SCOPED_TRACE(name);
    level.Touch(level.Thing(name, tag));
    EXPECT_EQ(level.gc->HP(), 2);
    EXPECT_EQ(level.gc->shotsCount, shots);
    EXPECT_EQ(level.damage->color.a, 0);
  }
}

// --- Background --------------------------------------------------------------------------------

// The window losing focus or being minimised reaches the game as the app going to the
// background (through the input module, as the window's events do).
TEST(PlayBackground, APlayingLevelPausesWithItsWindowOpenAndStaysPausedOnReturn) {
  Level level;
  level.Open();
  level.PastCountDown();
  level.gc->points = 30;
  level.setup->input().AppBackground(true);
  level.world.Frame(kStep);
  EXPECT_TRUE(level.gc->isGamePaused);
  EXPECT_TRUE(level.pauseWindow->activeSelf());
  EXPECT_EQ(level.world.time().timeScale, 0);
  EXPECT_EQ(level.data->scoresRecord, 30) << "the record is still kept on the way out";

  const eng::Vec3 at = level.birdObject->transform().position();
  level.setup->input().AppBackground(false);
  level.Run(1);
  EXPECT_TRUE(level.gc->isGamePaused) << "coming back shows the pause window, not the game";
  EXPECT_TRUE(level.pauseWindow->activeSelf());
  EXPECT_EQ(level.birdObject->transform().position(), at) << "the bird waits";

  level.gc->ResumeGame();
  level.setup->input().AppBackground(true);
  level.world.Frame(kStep);
  EXPECT_TRUE(level.pauseWindow->activeSelf()) << "and again on the next time away";
}

TEST(PlayBackground, AnEndedAttemptKeepsItsOwnWindow) {
  for (const bool offer : {true, false}) {
    SCOPED_TRACE(offer ? "continue offer" : "result window");
    Level level;
    level.Open();
    level.PastCountDown();
    level.PlaceBird(offer ? 10 : 1);
    level.gc->SetHP(0);
    ASSERT_TRUE(level.gc->isGameOvered);
    level.setup->input().AppBackground(true);
    level.world.Frame(kStep);
    EXPECT_FALSE(level.pauseWindow->activeSelf());
    EXPECT_EQ(level.continueWindow->object().activeSelf(), offer);
    EXPECT_EQ(level.finalWindow->activeSelf(), !offer);
  }
}

// --- Hit points -------------------------------------------------------------------------------

TEST(PlayHitPoints, HazardCostsAPointThenOffersTheContinueOnceThenEndsInTheResult) {
  Level level;
  level.upgrades = {true, 2, 0, 0};  // bird 0: 1 + 2 x 1 hit points
  level.Open();
  ASSERT_EQ(level.gc->HP(), 3);
  level.PastCountDown();
  level.gc->points = 7;
  eng::Object* hazard = level.Thing("Cloud", "Untagged");

  // 3 hit points at height 10: one is spent, the attempt goes on, the screen flashes red.
  level.PlaceBird(10);
  level.Touch(hazard);
  EXPECT_EQ(level.gc->HP(), 2);
  EXPECT_FALSE(level.gc->isGameOvered);
  EXPECT_GT(level.damage->color.a, 0);
  EXPECT_EQ(level.damage->color.r, 1);
  level.Run(0.7);
  EXPECT_EQ(level.damage->color.a, 0);

  // At 1 hit point the same hazard at height 10 ends the attempt with the continue offer;
  // nothing is banked yet.
  level.gc->SetHP(1);
  level.PlaceBird(10);
  level.Touch(hazard);
  EXPECT_TRUE(level.gc->isGameOvered);
  EXPECT_TRUE(level.gc->IsContinuedForAds);
  EXPECT_TRUE(level.continueWindow->object().activeSelf());
  EXPECT_FALSE(level.finalWindow->activeSelf());
  EXPECT_EQ(level.world.time().timeScale, 0);
  EXPECT_EQ(level.data->coins, 0);

  // A second ending while the offer is up does nothing.
  level.gc->GameOver(true);
  EXPECT_FALSE(level.finalWindow->activeSelf());

  // Continued through the offer: harm is off through the blink...
  level.continueWindow->Reward();
  EXPECT_FALSE(level.gc->isGameOvered);
  EXPECT_EQ(level.world.time().timeScale, 1);
  level.PlaceBird(10);
  level.Touch(hazard);
  EXPECT_EQ(level.gc->HP(), 1);
  EXPECT_FALSE(level.gc->isGameOvered);
  level.Run(3.1);
  EXPECT_TRUE(level.bird->isCollisionEnabled);

  // ...and the second loss of the attempt goes straight to the result, with the coins paid.
  level.PlaceBird(10);
  level.Touch(hazard);
  EXPECT_TRUE(level.gc->isGameOvered);
  EXPECT_TRUE(level.finalWindow->activeSelf());
  EXPECT_FALSE(level.continueWindow->object().activeSelf());
  EXPECT_EQ(level.data->coins, 7);
}

TEST(PlayHitPoints, ShieldAndContinueBlinkKeepHitPoints) {
  Level level;
  level.Open();
  level.PastCountDown();
  level.gc->SetHP(2);
  eng::Object* hazard = level.Thing("Cloud", "Untagged");
  level.bc->isBubbled = 1;
  level.Touch(hazard);
  EXPECT_EQ(level.gc->HP(), 2);
  EXPECT_EQ(level.damage->color.a, 0);
  level.bc->isBubbled = 0;
  level.bird->isCollisionEnabled = false;
  level.Touch(hazard);
  EXPECT_EQ(level.gc->HP(), 2);
}

struct EndCase {
  int hp;
  float height;
  bool continueOffered;
};

class PlayGameOver : public ::testing::TestWithParam<EndCase> {};

// A loss with two or more hit points above -8 costs one; otherwise the attempt ends, with
// the continue offer only at height 5 or more.
TEST_P(PlayGameOver, EndsByHitPointsAndHeight) {
  const EndCase c = GetParam();
  Level level;
  level.Open();
  level.PastCountDown();
  level.gc->SetHP(c.hp);
  level.PlaceBird(c.height);
  level.gc->GameOver(false);
  const bool spared = c.hp >= 2 && c.height > -8;
  EXPECT_EQ(level.gc->isGameOvered, !spared);
  EXPECT_EQ(level.gc->HP(), spared ? c.hp - 1 : c.hp);
  EXPECT_EQ(level.continueWindow->object().activeSelf(), c.continueOffered);
  EXPECT_EQ(level.finalWindow->activeSelf(), !spared && !c.continueOffered);
}

INSTANTIATE_TEST_SUITE_P(HitPointsAndHeights, PlayGameOver,
                         ::testing::Values(EndCase{3, 10, false}, EndCase{2, -7.9f, false},
                                           EndCase{2, -8, false}, EndCase{1, 5, true},
                                           EndCase{1, 4.9f, false}, EndCase{2, -9, false}));

TEST(PlayGameOverZero, HitPointsSetToZeroEndTheAttempt) {
  Level level;
  level.Open();
  level.PastCountDown();
  level.gc->SetHP(0);
  EXPECT_TRUE(level.gc->isGameOvered);
  EXPECT_TRUE(level.finalWindow->activeSelf());
}

// --- The fall -----------------------------------------------------------------------------------

TEST(PlayFall, BelowMinusFifteenEndsWithinSevenFramesWithoutOfferOrHitPoint) {
  Level level;
  level.upgrades = {true, 2, 0, 0};
  level.Open();
  level.PastCountDown();
  level.gc->points = 5;
  level.PlaceBird(-16);
  int frames = 0;
  while (!level.gc->isGameOvered && frames < 20) {
    level.world.Frame(kStep);
    ++frames;
  }
  EXPECT_LE(frames, 7);
  EXPECT_TRUE(level.gc->isGameOvered);
  EXPECT_EQ(level.gc->HP(), 3);
  EXPECT_TRUE(level.gc->IsContinuedForAds);
  EXPECT_FALSE(level.continueWindow->object().activeSelf());
  EXPECT_TRUE(level.finalWindow->activeSelf());
  EXPECT_EQ(level.data->coins, 5);
}

TEST(PlayFall, ChecksOnEveryFrameThatIsAMultipleOfSevenStartingAtTheEighth) {
  Level level;
  level.Open();  // one frame run: the counter stands at 1
  level.PlaceBird(-16);
  level.body->setGravityScale(0);  // hangs there through the count-down
  std::vector<int> checks;
  for (int frame = 2; frame <= 16 && !level.gc->isGameOvered; ++frame) {
    level.world.Frame(kStep);
    if (level.gc->isGameOvered) checks.push_back(frame);
  }
  EXPECT_EQ(checks, std::vector<int>{8});
}

// --- Stars --------------------------------------------------------------------------------------

TEST(PlayStars, TheThirdStarWinsAtOnceEvenDuringTheBlinkWithoutAContinueOffer) {
  Level level;
  level.Open();
  level.PastCountDown();
  level.gc->points = 12;
  level.bird->isCollisionEnabled = false;  // stars count all the same
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    level.PlaceBird(20);
    level.Touch(level.Thing("Star", "Star"));
    EXPECT_EQ(level.gc->StarsCount(), n);
    EXPECT_EQ(level.gc->isGameOvered, n == 3);
  }
  EXPECT_TRUE(level.finalWindow->activeSelf());
  EXPECT_FALSE(level.continueWindow->object().activeSelf());
  EXPECT_EQ(level.data->coins, 12);
  EXPECT_EQ(level.data->scoresRecord, 12);
  level.world.Frame(kStep);
  int stars = 0;
  for (eng::Object* o : level.world.AllObjects()) stars += o->CompareTag("Star");
  EXPECT_EQ(stars, 0);  // each one taken is gone
}

// The third star and a pick-up met in one physics step, the star's contact told first: the
// pick-up counts nothing, so the points on the result window are the coins banked and the record.
TEST(PlayStars, APickUpMetInTheWinningStepCountsNothing) {
  Level level;
  level.Open();
  level.PastCountDown();
  level.gc->points = 12;
  level.PlaceBird(20);
  level.Touch(level.Thing("Star1", "Star"));
  level.Touch(level.Thing("Star2", "Star"));
  eng::Object* star = level.Thing("Star3", "Star");
  eng::Object* pickUp = level.Thing("Seed", "CollectingItem");
  pickUp->AddComponent<skybird::CollectingItem>()->points = 8;
  pickUp->transform().setPosition(level.birdObject->transform().position());
  pickUp->SetActive(true);
  level.Touch(star);
  ASSERT_TRUE(level.gc->isGameOvered);
  EXPECT_EQ(level.gc->points, 12);  // the star ended the attempt before the pick-up counted
  EXPECT_EQ(level.data->coins, level.gc->points);
  EXPECT_EQ(level.data->scoresRecord, level.gc->points);
  level.gc->AddPoint(5, {});  // nor does anything later
  EXPECT_EQ(level.gc->points, 12);
}

TEST(PlayStars, FinishLineOnlyPlaysItsSoundAndGoesAway) {
  Level level;
  level.Open();
  level.PastCountDown();
  eng::Object* finish = level.Thing("Finish", "LevelComplete");
  level.Touch(finish);
  EXPECT_FALSE(finish->activeSelf());
  EXPECT_FALSE(level.gc->isGameOvered);
  EXPECT_EQ(level.gc->StarsCount(), 0);
}

// --- Level number -----------------------------------------------------------------------------

TEST(PlayLevelNumber, ComesFromTheSceneNameAndIsZeroWithoutOne) {
  for (const auto& [scene, number] :
       {std::pair{"Level1", 1}, std::pair{"Level12", 12}, std::pair{"Level31", 31},
        std::pair{"Beach", 0}, std::pair{"Level", 0}, std::pair{"Level2b", 0},
        std::pair{"Level-3", 0}}) {
    SCOPED_TRACE(scene);
    Level level;
    level.Open(scene);
    EXPECT_EQ(level.gc->levelNumber, number);
  }
}

// --- Counters through content ----------------------------------------------------------------

TEST(PlayCounters, ContentSetsTheBackingValuesOnlyTheOperationsRunTheRules) {
  Level level;
  level.Open();
  level.PastCountDown();
  const eng::TypeInfo* type = level.gc->type();
  eng::PlainReader reader;
  // A zero written as a value is just a value...
  ASSERT_TRUE(type->field("HPValue")->set(*level.gc, 0, reader));
  EXPECT_FALSE(level.gc->isGameOvered);
  // ...the property's operation applies the rule.
  ASSERT_TRUE(type->operation("HP")->call(*level.gc, eng::Json::array({0}), reader));
  EXPECT_TRUE(level.gc->isGameOvered);
}

TEST(PlayCounters, AmmunitionCapPowerFloorAndPointsSpeed) {
  Level level;
  level.Open();
  level.PastCountDown();
  level.gc->shotsCount = 30;
  level.gc->AddBullets(16);
  EXPECT_EQ(level.gc->shotsCount, 40);  // bird 0 holds 40 at most
  level.gc->SetPower(5);
  EXPECT_EQ(level.gc->Power(), 30);  // never below the bird's start power

  // Every payment raises the speed by (bird + 1) x countdown / 10000, a payment of 0 too.
  level.gc->freqCharCounter = 500;
  const float speed = level.gc->speed;
  level.gc->AddPoint(0);
  EXPECT_FLOAT_EQ(level.gc->speed, speed + 0.05f);
  EXPECT_EQ(level.gc->points, 0);
  level.gc->AddPoint(3);
  EXPECT_EQ(level.gc->points, 3);
}

}  // namespace
