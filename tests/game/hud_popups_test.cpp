// The floating pop-ups: their texts and colours, their 1.5 s life, the fade that keeps the
// colour, and their place on screen at the bird.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/play/score_points.h"
#include "game/play/shot_points.h"
#include "tests/game/hud_test_env.h"

namespace skybird {
namespace {

// Checks the points and ammunition pop-ups on a bird in front of a camera. Show spawns a template
// under the bird and calls Init with the count, after which text and colour can be read at once;
// TemplateColour gives the colour to compare with. The later tests run frames to follow the fade,
// the removal and the place on screen.
const eng::Color kRed{1, 0, 0, 1};

class PopupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    camera = env.MakeCamera({0, 2, -10}, 7);
    bird = &env.MakeBird({-3, 1, 0})->object();
  }
  // A pop-up made as the game controller makes it: a child of the bird, then Init.
  template <class T>
  T* Show(const char* templ, int count) {
    // EXPECT and null checks stand in for ASSERT, which cannot be used in a function that returns
    // a value.
    eng::Object* o = env.Spawn(templ, bird);
    EXPECT_NE(o, nullptr);
    T* p = o ? o->GetComponent<T>() : nullptr;
    EXPECT_NE(p, nullptr);
    if (p) p->Init(count);
    return p;
  }
  // Reads the colour from a throwaway copy on which Init is not called. The pop-up's own label
  // takes precedence over the first text found among the children.
  eng::Color TemplateColour(const char* templ) {
    eng::Object* o = env.Spawn(templ);
    eng::Color c = o->GetComponentInChildren<eng::Text>(true)->color;
    if (auto* s = o->GetComponent<ScorePoints>()) c = s->text->color;
    if (auto* s = o->GetComponent<ShotPoints>()) c = s->text->color;
    env.world.DestroyImmediate(o);
    return c;
  }

  hud_test::Env env;
  eng::Camera* camera = nullptr;
  eng::Object* bird = nullptr;
};

TEST_F(PopupTest, PointsShowAPlusForGainsAndKeepTheTemplateColour) {
  const eng::Color own = TemplateColour("ScorePoints");
  struct Case {
    int count;
    const char* shown;
  };
  // No frame runs inside the loop, so the colour is seen as Init left it, before any fading.
  for (const Case& c :
       {Case{0, "0"}, Case{1, "+1"}, Case{3, "+3"}, Case{5, "+5"}, Case{-2, "-2"}}) {
    ScorePoints* p = Show<ScorePoints>("ScorePoints", c.count);
    EXPECT_EQ(p->text->text, c.shown) << c.count;
    EXPECT_EQ(p->text->color, own) << c.count;
  }
}

TEST_F(PopupTest, AmmunitionGainsKeepTheTemplateColourAnythingElseIsRed) {
  const eng::Color own = TemplateColour("ShotPoints");
  ASSERT_NE(own, kRed) << "a gain must not look like a loss";
  struct Case {
    int count;
    const char* shown;
    bool red;
  };
  for (const Case& c : {Case{16, "+16", false}, Case{4, "+4", false}, Case{1, "+1", false},
                        Case{0, "0", true}, Case{-1, "-1", true}, Case{-3, "-3", true}}) {
    ShotPoints* p = Show<ShotPoints>("ShotPoints", c.count);
    EXPECT_EQ(p->text->text, c.shown) << c.count;
    EXPECT_EQ(p->text->color, c.red ? kRed : own) << c.count;
  }
}

TEST_F(PopupTest, LivesOneAndAHalfSecondsOfGameTimeAndFadesWithoutLosingItsRed) {
  ShotPoints* p = Show<ShotPoints>("ShotPoints", -2);
  // Handles rather than the raw pointer, because the pop-up destroys itself during the test and
  // must still be asked whether it is alive.
  eng::Handle<eng::Object> popup(&p->object());
  eng::Handle<eng::Text> label = p->text;

  env.Run(0.5);
  env.world.time().timeScale = 0;
  env.Run(3);
  EXPECT_TRUE(popup.alive()) << "a paused game keeps it";
  env.world.time().timeScale = 1;

  env.Run(0.9);  // 1.4 s of game time: fading
  ASSERT_TRUE(popup.alive());
  EXPECT_LT(label->color.a, 0.5f);
  EXPECT_GT(label->color.a, 0.0f);
  EXPECT_EQ(label->color.r, 1);
  EXPECT_EQ(label->color.g, 0);
  EXPECT_EQ(label->color.b, 0);
  // At 64 frames a second the runs come to 32, 58 and 10 frames: 1.406 s at the fading check,
  // 1.5625 s here, just past the end of its life.
  env.Run(0.15);
  EXPECT_FALSE(popup.alive());
  EXPECT_TRUE(bird->children().empty());
}

TEST_F(PopupTest, ShowsAtTheBirdOnScreenAndFollowsIt) {
  ScorePoints* p = Show<ScorePoints>("ScorePoints", 2);
  auto& ui = env.world.EnsureSubsystem<eng::UiSystem>();
  const auto near = [&](const char* when) {
    const auto rect = ui.ScreenRectOf(p->text->object());
    // A failed ASSERT leaves only this lambda; it keeps an empty rect from being dereferenced
    // below.
    ASSERT_TRUE(rect) << when;
    const eng::Vec2 at = camera->WorldToScreen(p->object().transform().position());
    // The label rises above its point by the animation; it stays beside it left and right.
    EXPECT_NEAR(rect->center().x, at.x, 2) << when;
    EXPECT_LT(rect->center().y, at.y + 2) << when;
    // Screen y grows downwards, so a label that has risen has the smaller y.
    EXPECT_GT(rect->center().y, at.y - 140) << when;
  };
  env.Frames(1);
  near("made");
  bird->transform().setPosition({4, -2, 0});
  env.Frames(1);
  near("after the bird moved");
}

}  // namespace
}  // namespace skybird
