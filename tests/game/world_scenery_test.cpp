// Scenery motion: background strips taking turns (per 60 Hz frame, on any display, paused or
// not), chained segments asking once for one successor, lone segments, the bob, the spin, the
// swing and the keep-alive marker.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "game/world/background_moving.h"
#include "game/world/dont_destroy.h"
#include "game/world/line.h"
#include "game/world/line_single.h"
#include "game/world/lines_spawner.h"
#include "game/world/mover.h"
#include "game/world/rotation_tween.h"
#include "game/world/tween_rotation.h"
#include "tests/game/hud_test_env.h"
#include "tests/game/play_test_level.h"

namespace skybird {
namespace {

constexpr double kDt = hud_test::kDt;

/// A segment `width` wide: its root is its left end, "End" its right end.
eng::TemplateRef Segment(float width, bool needNext = true) {
  return std::make_shared<play_test::CodeTemplate>(
      "Segment", [width, needNext](eng::World& w, eng::Object* parent) {
        eng::Object* root = w.CreateObjectForBuild("Segment", parent);
        eng::Object* end = w.CreateObjectForBuild("End", root);
        end->transform().setLocalPosition({width, 0, 0});
        auto* line = root->AddComponent<Line>();
        line->finishX = end;
        line->isNeedSpawnNext = needNext;
        return root;
      });
}

std::vector<Line*> Lines(eng::World& w) {
  std::vector<Line*> out;
  for (Line* l : w.FindObjectsOfType<Line>())
    if (!l->object().removalPending()) out.push_back(l);
  return out;
}

// --- BackgroundMoving --------------------------------------------------------------------------

struct DisplayCase {
  const char* name;
  double dt;
  friend void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.name; }
};
class BackgroundMovingTest : public ::testing::TestWithParam<DisplayCase> {
 protected:
  BackgroundMoving* Make(float speed) {
    for (float x : {0.0f, 20.0f}) {
      eng::Object* s = env.world.CreateObject("Strip");
      s->transform().setPosition({x, 3, 5});
      strips.push_back(s);
    }
    eng::Object* o = env.world.CreateObject("Scroll");
    o->SetActive(false);
    auto* b = o->AddComponent<BackgroundMoving>();
    for (eng::Object* s : strips) b->backgrounds.emplace_back(s);
    b->speed = speed;
    o->SetActive(true);
    return b;
  }
  hud_test::Env env;
  std::vector<eng::Object*> strips;
};

// Without a game controller it scrolls `speed` per 60 Hz frame: the same distance per second on a
// 60, 144 or 30 Hz display, and on while the game is paused; a strip that reaches -L jumps to +L.
TEST_P(BackgroundMovingTest, ScrollsItsSpeedPerSixtiethOfASecondOfRealTimeWithoutAController) {
  BackgroundMoving* b = Make(0.25f);
  env.world.time().timeScale = 0;  // paused: the scroll goes on
  env.Run(1.0, GetParam().dt);
  EXPECT_FALSE(b->gc.alive());
  EXPECT_FLOAT_EQ(b->startPosition, 20);
  const double frames = std::lround(1.0 / GetParam().dt);
  const float moved = static_cast<float>(0.25 * 60 * frames * GetParam().dt);  // 15 per second
  EXPECT_NEAR(strips[0]->transform().position().x, -moved, 1e-3f);
  EXPECT_NEAR(strips[1]->transform().position().x, 20 - moved, 1e-3f);
  EXPECT_EQ(strips[0]->transform().position().y, 3);
  EXPECT_EQ(strips[0]->transform().position().z, 0);
  // The first strip passes -20 and jumps to +20: the two take turns without a gap.
  env.Run(0.5, GetParam().dt);
  const float a = strips[0]->transform().position().x, c = strips[1]->transform().position().x;
  EXPECT_GT(a, c);
  EXPECT_NEAR(a - c, 20, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Displays, BackgroundMovingTest,
                         ::testing::Values(DisplayCase{"At60Hz", 1.0 / 60},
                                           DisplayCase{"At144Hz", 1.0 / 144},
                                           DisplayCase{"At30Hz", 1.0 / 30}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BackgroundMovingFrameTest, OneSixtiethFrameMovesExactlyItsSpeedTimesTheGameSpeed) {
  hud_test::Env env;
  GameController* gc = env.MakeController(nullptr, false);
  gc->speed = 2;
  eng::Object* strip = env.world.CreateObject("Strip");
  strip->transform().setPosition({10, 0, 0});
  eng::Object* o = env.world.CreateObject("Scroll");
  o->SetActive(false);
  auto* b = o->AddComponent<BackgroundMoving>();
  b->backgrounds = {strip};
  b->speed = 0.25f;
  o->SetActive(true);
  env.Frames(1, 1.0 / 60);
  EXPECT_EQ(b->gc.get(), gc);
  EXPECT_EQ(strip->transform().position().x, 9.5f);
  env.Frames(1, 1.0 / 60);
  EXPECT_EQ(strip->transform().position().x, 9.0f);
}

// --- Line and LinesSpawner -----------------------------------------------------------------------

TEST(LineTest, AChainFillsToItsReachEachSegmentStartingAtTheEndOfTheOneBefore) {
  hud_test::Env env;
  eng::Object* o = env.world.CreateObject("Chain");
  o->SetActive(false);
  o->transform().setPosition({0, -8, 0});
  auto* spawner = o->AddComponent<LinesSpawner>();
  spawner->lineTemplatesList = {Segment(10)};
  o->SetActive(true);
  env.Frames(8);
  // Segments whose end is already within x 45 ask for their successor in their first frame,
  // until one ends past 45: ends at 10, 20, 30, 40, 50.
  std::vector<Line*> lines = Lines(env.world);
  ASSERT_EQ(lines.size(), 5u);
  for (Line* l : lines) {
    EXPECT_FLOAT_EQ(l->xSpeed, 3);
    EXPECT_EQ(l->transform().position().y, -8);
  }
  // Each starts where the one before ended when it asked; that one then scrolled on for the rest
  // of its frame, which the new one does not yet (the art overlaps its end to cover it).
  const float oneFrame = static_cast<float>(3 * kDt);
  for (std::size_t i = 1; i < lines.size(); ++i)
    EXPECT_NEAR(
        lines[i]->transform().position().x - lines[i - 1]->finishX->transform().position().x,
        oneFrame, 1e-3f);
  EXPECT_EQ(spawner->previousLine.get(), lines.back());
  EXPECT_FALSE(lines.back()->isNextSpawned);

  // Scrolling on: each segment asks exactly once, so the chain grows by one per 10 units.
  env.Run(10);  // 30 units at speed 3
  lines = Lines(env.world);
  int asked = 0;
  for (Line* l : lines) asked += l->isNextSpawned;
  EXPECT_EQ(asked, static_cast<int>(lines.size()) - 1);
  for (Line* l : lines) EXPECT_GE(l->finishX->transform().position().x, -35.2f);
}

TEST(LineTest, ASegmentAsksForOneSuccessorOnlyAndNoneWhenItNeedsNone) {
  for (bool need : {true, false}) {
    hud_test::Env env;
    eng::Object* o = env.world.Instantiate(Segment(10, need), {20, 0, 0}, eng::Quat(1, 0, 0, 0));
    auto* line = o->GetComponent<Line>();
    line->xSpeed = 6;
    int calls = 0;
    line->onNextSpawning.Add(o, "count", [&calls] { ++calls; });
    env.Run(6);  // its end goes from 30 to -6
    EXPECT_EQ(calls, need ? 1 : 0) << (need ? "needs a successor" : "needs none");
    EXPECT_EQ(line->isNextSpawned, need);
  }
}

TEST(LineTest, SegmentsGoOnceTheirEndPassesMinusThirtyFiveAndStandWhileTheGameIsPaused) {
  hud_test::Env env;
  eng::Object* chained = env.world.Instantiate(Segment(10, false), {-40, 0, 0}, {1, 0, 0, 0});
  chained->GetComponent<Line>()->xSpeed = 2;
  eng::Object* lone = env.world.CreateObject("Lone");
  lone->SetActive(false);
  lone->transform().setPosition({-40, 0, 0});
  eng::Object* end = env.world.CreateObject("End", lone);
  end->transform().setLocalPosition({10, 0, 0});
  auto* single = lone->AddComponent<LineSingle>();
  single->finishX = end;
  single->xSpeed = 2;
  lone->SetActive(true);
  const eng::Handle<eng::Object> a(chained), b(lone);

  env.world.time().timeScale = 0;
  env.Run(2);
  EXPECT_EQ(chained->transform().position().x, -40);
  EXPECT_EQ(lone->transform().position().x, -40);
  env.world.time().timeScale = 1;
  env.Run(2.5);  // ends from -30 to -35: not yet past
  ASSERT_TRUE(a.alive());
  ASSERT_TRUE(b.alive());
  EXPECT_NEAR(lone->transform().position().x, -45, 1e-3f);
  env.Run(0.25);
  EXPECT_FALSE(a.alive());
  EXPECT_FALSE(b.alive());
}

// --- Mover, TweenRotation, RotationTween, DontDestroy --------------------------------------------

TEST(MoverTest, BobsAboutItsStartHeightTurningPastTheDriftingRange) {
  hud_test::Env env;
  eng::Object* o = env.world.CreateObject("Cloud");
  o->SetActive(false);
  o->transform().setPosition({4, 10, 7});
  auto* m = o->AddComponent<Mover>();
  m->moveSpeed = 1;
  m->moveDelta = 0.5f;
  o->SetActive(true);
  env.Frames(1);
  EXPECT_EQ(m->startY, 10);
  EXPECT_GE(m->moveSpeed, 0.7f);
  EXPECT_LE(m->moveSpeed, 1.25f);
  float lo = 10, hi = 10;
  int turns = 0;
  bool up = m->isTopDirection;
  for (int i = 0; i < 64 * 20; ++i) {
    env.Frames(1);
    const float y = o->transform().position().y;
    lo = std::min(lo, y);
    hi = std::max(hi, y);
    turns += m->isTopDirection != up;
    up = m->isTopDirection;
    EXPECT_EQ(o->transform().position().x, 4);
    EXPECT_EQ(o->transform().position().z, 0);
  }
  EXPECT_GE(turns, 6);
  EXPECT_LT(hi, 10 + 0.5f * 1.1f * 1.1f * 1.1f + 0.1f);
  EXPECT_GT(lo, 10 - 0.5f * 1.1f * 1.1f * 1.1f - 0.1f);
  EXPECT_GT(hi - lo, 0.6f);
}

TEST(TweenRotationTest, TurnsItsSpeedPerSixtiethOfASecondAlsoWhilePaused) {
  for (double dt : {1.0 / 60, 1.0 / 144}) {
    hud_test::Env env;
    eng::Object* o = env.world.CreateObject("Blades");
    o->AddComponent<TweenRotation>()->speed = 3;
    env.world.time().timeScale = 0;
    env.Frames(static_cast<int>(std::lround(0.25 / dt)), dt);  // 15 frames of 1/60: 45 degrees
    EXPECT_NEAR(o->transform().localEulerAngles().z, 45, 0.01f) << "frame time " << dt;
  }
}

TEST(RotationTweenTest, SwingsBetweenPlusAndMinusHalfItsAngleOneSecondEachWay) {
  hud_test::Env env;
  eng::Object* o = env.world.CreateObject("Sign");
  o->SetActive(false);
  auto* r = o->AddComponent<RotationTween>();
  r->rotate = {0, 0, 30};
  o->SetActive(true);
  env.Frames(1);
  EXPECT_EQ(r->rotateReal, eng::Vec3(0, 0, 15));
  auto z = [o] {
    const float a = o->transform().localEulerAngles().z;
    return a > 180 ? a - 360 : a;
  };
  // Each second-long leg ends at its far angle; the next leg turns straight back.
  for (int leg = 0; leg < 4; ++leg) {
    float far = 0;
    for (int i = 0; i < 64; ++i) {
      env.Frames(1);
      far = leg % 2 == 0 ? std::max(far, z()) : std::min(far, z());
    }
    EXPECT_NEAR(far, leg % 2 == 0 ? 15 : -15, 0.01f) << "leg " << leg;
    EXPECT_LT(std::abs(z()), 15.01f);
  }
}

TEST(DontDestroyTest, TheMarkedObjectSurvivesASceneLoadAndAnUnmarkedOneDoesNot) {
  hud_test::Env env;
  eng::Object* kept = env.world.CreateObject("Kept");
  eng::Object* child = env.world.CreateObject("Child", kept);
  child->AddComponent<DontDestroy>();
  const eng::Handle<eng::Object> k(kept), plain(env.world.CreateObject("Plain"));
  env.Frames(1);
  env.world.LoadScene("Sandbox");
  env.Frames(2);
  EXPECT_TRUE(k.alive());
  EXPECT_FALSE(plain.alive());
}

}  // namespace
}  // namespace skybird
