// Where a transform's quad lands on screen: object turns and scales, camera size, place, turn.
#include <gtest/gtest.h>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/letterbox.h"
#include "engine/render/sprite_renderer.h"

using namespace eng;

namespace {

constexpr float kPx = 72;  // game pixels per world unit at the default camera size of 5

void ExpectNear(Vec2 got, Vec2 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 0.01f) << what;
  EXPECT_NEAR(got.y, want.y, 0.01f) << what;
}

class ProjectionTest : public ::testing::Test {
 protected:
  SpriteRenderer* UnitSprite(Object* parent = nullptr) {
    auto* s = world.CreateObject("S", parent)->AddComponent<SpriteRenderer>();
    s->size = {1, 1};
    return s;
  }
  World world;
  Camera* cam = world.CreateObject("Cam")->AddComponent<Camera>();
};

struct TransformCase {
  const char* what;
  Vec3 position;
  Vec3 euler;
  Vec3 scale;
  // Expected corners: bottom-left, bottom-right, top-right, top-left of the sprite.
  Vec2 bl, br, tr, tl;
};

TEST_F(ProjectionTest, ObjectTransformsMoveTurnSquashAndMirrorTheQuad) {
  const Vec2 c{640, 360};
  const float h = kPx / 2;
  const TransformCase cases[] = {
      {"plain",
       {0, 0, 0},
       {0, 0, 0},
       {1, 1, 1},
       c + Vec2(-h, h),
       c + Vec2(h, h),
       c + Vec2(h, -h),
       c + Vec2(-h, -h)},
      {"moved right and up",
       {2, 1, 0},
       {0, 0, 0},
       {1, 1, 1},
       c + Vec2(2 * kPx - h, -kPx + h),
       c + Vec2(2 * kPx + h, -kPx + h),
       c + Vec2(2 * kPx + h, -kPx - h),
       c + Vec2(2 * kPx - h, -kPx - h)},
      // A turn of 60 degrees about y shows the quad at cos(60) = half its width.
      {"turned about y",
       {0, 0, 0},
       {0, 60, 0},
       {1, 1, 1},
       c + Vec2(-h / 2, h),
       c + Vec2(h / 2, h),
       c + Vec2(h / 2, -h),
       c + Vec2(-h / 2, -h)},
      {"turned about x",
       {0, 0, 0},
       {60, 0, 0},
       {1, 1, 1},
       c + Vec2(-h, h / 2),
       c + Vec2(h, h / 2),
       c + Vec2(h, -h / 2),
       c + Vec2(-h, -h / 2)},
      // Negative x scale mirrors: the quad's left edge lands on the right.
      {"mirrored",
       {0, 0, 0},
       {0, 0, 0},
       {-1, 1, 1},
       c + Vec2(h, h),
       c + Vec2(-h, h),
       c + Vec2(-h, -h),
       c + Vec2(h, -h)},
      {"half a turn about y mirrors too",
       {0, 0, 0},
       {0, 180, 0},
       {1, 1, 1},
       c + Vec2(h, h),
       c + Vec2(-h, h),
       c + Vec2(-h, -h),
       c + Vec2(h, -h)},
      // A quarter turn about z (anticlockwise): the bottom-left corner goes to bottom-right.
      {"turned about z",
       {0, 0, 0},
       {0, 0, 90},
       {1, 1, 1},
       c + Vec2(h, h),
       c + Vec2(h, -h),
       c + Vec2(-h, -h),
       c + Vec2(-h, h)},
      {"stretched",
       {0, 0, 5},
       {0, 0, 0},
       {2, 0.5f, 1},
       c + Vec2(-kPx, h / 2),
       c + Vec2(kPx, h / 2),
       c + Vec2(kPx, -h / 2),
       c + Vec2(-kPx, -h / 2)},
  };
  for (const auto& tc : cases) {
    auto* s = UnitSprite();
    s->transform().setLocalPosition(tc.position);
    s->transform().setLocalEulerAngles(tc.euler);
    s->transform().setLocalScale(tc.scale);
    const Quad q = s->ScreenCorners(*cam);
    ExpectNear(q[0], tc.bl, tc.what);
    ExpectNear(q[1], tc.br, tc.what);
    ExpectNear(q[2], tc.tr, tc.what);
    ExpectNear(q[3], tc.tl, tc.what);
  }
}

TEST_F(ProjectionTest, ParentTransformsCarryOverToChildren) {
  Object* parent = world.CreateObject("P");
  parent->transform().setLocalPosition({1, 0, 0});
  parent->transform().setLocalScale({2, 2, 1});
  parent->transform().setLocalEulerAngles({0, 0, 90});
  auto* s = UnitSprite(parent);
  s->transform().setLocalPosition({1, 0, 0});  // one parent unit along the parent's turned x
  const Quad q = s->ScreenCorners(*cam);
  const Vec2 centre = (q[0] + q[2]) * 0.5f;
  ExpectNear(centre, {640 + kPx, 360 - 2 * kPx}, "child centre");
  EXPECT_NEAR(glm::length(q[1] - q[0]), 2 * kPx, 0.01f);
}

TEST_F(ProjectionTest, CameraSizePlaceAndTurnDecideWhatIsSeen) {
  // Half the size: twice the pixels per unit.
  cam->orthographicSize = 2.5f;
  EXPECT_FLOAT_EQ(cam->pixelsPerUnit(), 144);
  ExpectNear(cam->WorldToScreen({1, 1, 0}), {640 + 144, 360 - 144}, "small camera");

  cam->orthographicSize = 5;
  cam->transform().setPosition({3, -2, -10});
  ExpectNear(cam->WorldToScreen({3, -2, 0}), {640, 360}, "what the camera sits over is centred");
  ExpectNear(cam->WorldToScreen({3, 3, 7}), {640, 0},
             "the top edge is size units above; z does not matter");
  ExpectNear(cam->WorldToScreen({3 + 5 * 16.0f / 9, -2, 0}), {1280, 360}, "width follows 16:9");

  // Turning the camera anticlockwise makes the world seem to turn clockwise.
  cam->transform().setPosition({0, 0, 0});
  cam->transform().setEulerAngles({0, 0, 90});
  ExpectNear(cam->WorldToScreen({1, 0, 0}), {640, 360 + kPx}, "turned camera");
}

TEST_F(ProjectionTest, ScreenToWorldUndoesWorldToScreen) {
  cam->orthographicSize = 7;
  cam->transform().setPosition({4, 9, -10});
  cam->transform().setEulerAngles({0, 0, 12});
  for (Vec3 p : {Vec3(0, 0, 0), Vec3(4, 9, 0), Vec3(-3.5f, 12.25f, 0)}) {
    const Vec3 back = cam->ScreenToWorld(cam->WorldToScreen(p));
    EXPECT_NEAR(back.x, p.x, 1e-3f);
    EXPECT_NEAR(back.y, p.y, 1e-3f);
  }
  EXPECT_FLOAT_EQ(cam->ScreenToWorld({0, 0}, 3).z, 3);
}

TEST(LetterboxTest, ViewFitsAnyOutputWidenedToTheSidesUpToTheWidest) {
  struct Case {
    Vec2 output;
    float scale;
    Vec2 offset;
    float shownLeft;  // game pixels shown left of the view (and as many right of it)
  };
  const Case cases[] = {
      {{1280, 720}, 1, {0, 0}, 0},
      {{2560, 1440}, 2, {0, 0}, 0},               // a high-DPI window of 1280 x 720 points
      {{1281, 720}, 1, {0.5f, 0}, 0.5f},          // one pixel wider
      {{1000, 1000}, 0.78125f, {0, 218.75f}, 0},  // taller: bars above and below
      {{844, 390}, 390.0f / 720, {75.33f, 0}, 139.1f},  // a 19.5:9 phone: filled to its edges
      {{2560, 1080}, 1.5f, {320, 0}, 213.3f},          // 21:9: filled
      {{2000, 720}, 1, {360, 0}, 224},                 // past the widest: bars beyond it
  };
  for (const auto& c : cases) {
    const Letterbox lb = Letterbox::Fit(c.output);
    EXPECT_FLOAT_EQ(lb.scale, c.scale);
    ExpectNear(lb.offset, c.offset, "offset");
    ExpectNear(lb.OutputToGame(lb.GameToOutput({100, 50})), {100, 50}, "round trip");
    ExpectNear(lb.GameToOutput({1280, 720}), c.offset + GameViewSize() * c.scale, "far corner");
    EXPECT_NEAR(lb.shown.min.x, -c.shownLeft, 0.1f) << c.output.x << "x" << c.output.y;
    EXPECT_NEAR(lb.shown.max.x, 1280 + c.shownLeft, 0.1f) << c.output.x << "x" << c.output.y;
    EXPECT_EQ(lb.shown.min.y, 0);
    EXPECT_EQ(lb.shown.max.y, 720);
    // What is shown never spills out of the output.
    const glm::vec4 r = lb.shownRect();
    EXPECT_GE(r.x, -0.01f);
    EXPECT_LE(r.x + r.z, c.output.x + 0.01f);
  }
  // A point on a bar is outside what is shown.
  const Letterbox lb = Letterbox::Fit({2000, 720});
  EXPECT_FALSE(lb.shown.Contains(lb.OutputToGame({100, 300})));
  // A minimised window must not make the conversion divide by zero.
  EXPECT_GT(Letterbox::Fit({0, 0}).scale, 0);
}

}  // namespace
