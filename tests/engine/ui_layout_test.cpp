// Anchored layout on screens of different sizes and shapes.
#include "engine/ui/ui_layout.h"

#include <gtest/gtest.h>

#include "engine/ui/horizontal_layout.h"
#include "engine/ui/ui_system.h"
#include "ui_test_scene.h"

using namespace eng;
using namespace uitest;

namespace {

void ExpectRect(const std::optional<UiFrame>& f, Vec2 min, Vec2 max, const std::string& what) {
  ASSERT_TRUE(f) << what;
  const ScreenRect r = f->ScreenBounds();
  EXPECT_NEAR(r.min.x, min.x, 0.01f) << what;
  EXPECT_NEAR(r.min.y, min.y, 0.01f) << what;
  EXPECT_NEAR(r.max.x, max.x, 0.01f) << what;
  EXPECT_NEAR(r.max.y, max.y, 0.01f) << what;
}

class LayoutTest : public ::testing::Test {
 protected:
  World world;
  Canvas* canvas = AddCanvas(world);
  Object* root = &canvas->object();
  // A 200 x 100 panel held 20 from the left and 30 from the top.
  Object* topLeft =
      AddRect(world, "TopLeft", root, {{0, 1}, {0, 1}, {0, 1}, {20, -30}, {200, 100}});
  // A 100 x 50 badge 10 in from the bottom-right corner.
  Object* bottomRight =
      AddRect(world, "BottomRight", root, {{1, 0}, {1, 0}, {1, 0}, {-10, 10}, {100, 50}});
  // A frame 20 in from every edge.
  Object* inset = AddRect(world, "Inset", root, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}});
  // A centred 300 x 300 square pushed 60 up.
  Object* centred = AddRect(world, "Centred", root,
                            {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 60}, {300, 300}});
};

TEST_F(LayoutTest, AnchorsHoldCornersEdgesAndCentreOnTwoScreens) {
  struct Screen {
    Vec2 size;
    float scale;  // screen pixels per canvas unit when matching the height of 1080
  };
  for (const Screen s :
       {Screen{{1280, 720}, 720.0f / 1080}, Screen{{1000, 1000}, 1000.0f / 1080}}) {
    const float k = s.scale;
    const std::string at =
        " on " + std::to_string(int(s.size.x)) + "x" + std::to_string(int(s.size.y));
    EXPECT_FLOAT_EQ(canvas->ScaleFor(s.size), k);
    ExpectRect(UiLayout::FrameOf(*topLeft, s.size), {20 * k, 30 * k}, {220 * k, 130 * k},
               "top-left" + at);
    ExpectRect(UiLayout::FrameOf(*bottomRight, s.size), s.size - Vec2(110, 60) * k,
               s.size - Vec2(10, 10) * k, "bottom-right" + at);
    ExpectRect(UiLayout::FrameOf(*inset, s.size), Vec2(20, 20) * k, s.size - Vec2(20, 20) * k,
               "stretched" + at);
    const Vec2 c = s.size * 0.5f - Vec2(0, 60 * k);
    ExpectRect(UiLayout::FrameOf(*centred, s.size), c - Vec2(150, 150) * k, c + Vec2(150, 150) * k,
               "centred" + at);
  }
}

TEST_F(LayoutTest, MatchingTheWidthScalesByTheWidth) {
  canvas->matchWidthOrHeight = 0;
  const Vec2 square{1000, 1000};
  const float k = 1000.0f / 1920;
  EXPECT_FLOAT_EQ(canvas->ScaleFor(square), k);
  ExpectRect(UiLayout::FrameOf(*topLeft, square), {20 * k, 30 * k}, {220 * k, 130 * k}, "top-left");
  // Half way blends the two scales geometrically: on a 16:9 screen both agree anyway.
  canvas->matchWidthOrHeight = 0.5f;
  EXPECT_FLOAT_EQ(canvas->ScaleFor({1280, 720}), 720.0f / 1080);
}

TEST_F(LayoutTest, ChildrenFollowTheirParentsRectangleAndTransform) {
  // A bar filling the top half of the top-left panel, then the panel scaled and moved.
  Object* bar = AddRect(world, "Bar", topLeft, {{0, 0.5f}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  const float k = 720.0f / 1080;
  ExpectRect(UiLayout::FrameOf(*bar), {20 * k, 30 * k}, {220 * k, 80 * k}, "bar");
  // Local position adds to the anchored place (what move tweens change); scale works about
  // the pivot, here the panel's top-left corner.
  topLeft->transform().setLocalPosition({100, 0, 0});
  topLeft->transform().setLocalScale({2, 2, 1});
  ExpectRect(UiLayout::FrameOf(*bar), {120 * k, 30 * k}, {520 * k, 130 * k}, "scaled bar");
  // An object with no rectangle of its own fills its parent.
  Object* plain = world.CreateObject("Plain", bar);
  ExpectRect(UiLayout::FrameOf(*plain), {120 * k, 30 * k}, {520 * k, 130 * k}, "plain child");
  // A quarter turn about the pivot swings the panel down from its corner.
  topLeft->transform().setLocalScale({1, 1, 1});
  topLeft->transform().setLocalPosition({0, 0, 0});
  topLeft->transform().setLocalEulerAngles({0, 0, -90});
  ExpectRect(UiLayout::FrameOf(*topLeft), {-80 * k, 30 * k}, {20 * k, 230 * k}, "turned panel");
}

TEST_F(LayoutTest, ScreenRectOfIsUnderTheCanvasOnlyAndUsesTheGameView) {
  auto& ui = world.EnsureSubsystem<UiSystem>();
  const float k = 720.0f / 1080;
  const auto r = ui.ScreenRectOf(*topLeft);
  ASSERT_TRUE(r);
  EXPECT_NEAR(r->center().x, 120 * k, 0.01f);
  EXPECT_NEAR(r->center().y, 80 * k, 0.01f);
  EXPECT_FALSE(ui.ScreenRectOf(*world.CreateObject("Loose")));
}

TEST_F(LayoutTest, ARowCentresWhicheverChildrenAreShownAndHiddenOnesTakeNoRoom) {
  // At 1080 reference lines on a 720-line screen one canvas unit is 2/3 of a pixel.
  const float k = 720.0f / 1080;
  Object* row =
      AddRect(world, "Row", root, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {900, 150}});
  Object* a =
      AddRect(world, "A", row, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-300, 0}, {400, 150}});
  Object* b =
      AddRect(world, "B", row, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0.5f}, {300, 0}, {200, 150}});
  b->transform().setLocalScale({0.5f, 0.5f, 1});  // drawn 100 wide, from its left edge
  auto* layout = row->AddComponent<HorizontalLayout>();
  layout->spacing = 20;
  layout->Arrange();
  // 400 + 20 + 100 = 520 wide, centred: A spans -260..140, B starts at 160.
  const float cx = 640;
  ExpectRect(UiLayout::FrameOf(*a), {cx - 260 * k, 360 - 75 * k}, {cx + 140 * k, 360 + 75 * k},
             "A");
  EXPECT_NEAR(UiLayout::FrameOf(*b)->ScreenBounds().min.x, cx + 160 * k, 0.01f);

  b->SetActive(false);
  world.Frame(1.0 / 60);  // laid out again every frame
  ExpectRect(UiLayout::FrameOf(*a), {cx - 200 * k, 360 - 75 * k}, {cx + 200 * k, 360 + 75 * k},
             "A alone");
}

}  // namespace
