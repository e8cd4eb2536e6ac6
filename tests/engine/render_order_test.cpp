// Which sprites are drawn and in what order; which camera is the main one.
#include <gtest/gtest.h>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite_renderer.h"

using namespace eng;

namespace {

// Add gives every sprite an object of its own, and Names reads the order back from the
// RenderSystem as object names, so a test states its whole expectation as one list of strings.
class DrawOrderTest : public ::testing::Test {
 protected:
  SpriteRenderer* Add(const std::string& name, int order, float z) {
    Object* o = world.CreateObject(name);
    o->transform().setPosition({0, 0, z});
    auto* s = o->AddComponent<SpriteRenderer>();
    s->sortingOrder = order;
    return s;
  }
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (SpriteRenderer* s : world.EnsureSubsystem<RenderSystem>().DrawOrder())
      out.push_back(s->object().name());
    return out;
  }
  World world;
};

// Lower sortingOrder is drawn first, then larger z, then earlier creation. So "back" leads with
// order -2 although its z of -50 is the nearest, and z 3, 0, 0, -1 settles the four sprites of
// order 0.
TEST_F(DrawOrderTest, SortingOrderThenFarthestFirstThenCreationOrder) {
  Add("front", 5, 0);
  Add("near", 0, -1);
  Add("far", 0, 3);
  Add("first", 0, 0);
  Add("second", 0, 0);
  Add("back", -2, -50);
  EXPECT_EQ(Names(), (std::vector<std::string>{"back", "far", "first", "second", "near", "front"}));
}

TEST_F(DrawOrderTest, OnlyActiveEnabledSpritesAreDrawnAndComingBackKeepsCreationOrder) {
  auto* a = Add("a", 0, 0);
  auto* b = Add("b", 0, 0);
  Add("c", 0, 0);
  a->SetEnabled(false);
  b->object().SetActive(false);
  EXPECT_EQ(Names(), (std::vector<std::string>{"c"}));
  // b comes back before a on purpose: a list that appended sprites as they return would give c, b,
  // a.
  b->object().SetActive(true);
  a->SetEnabled(true);
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c"}));
  // A z moved at run time (a tween) takes effect at the next picture.
  a->transform().setPosition({0, 0, -1});
  // All three share order 0, so z -1 makes a the nearest and the last drawn.
  EXPECT_EQ(Names(), (std::vector<std::string>{"b", "c", "a"}));
}

TEST_F(DrawOrderTest, RemovedSpritesLeaveTheList) {
  auto* a = Add("a", 0, 0);
  Add("b", 0, 0);
  world.Destroy(&a->object());
  world.Frame(1.0 / 60);
  EXPECT_EQ(Names(), (std::vector<std::string>{"b"}));
}

TEST(MainCameraTest, FirstActiveEnabledCameraIsTheMainOne) {
  World world;
  // Without a camera the result is null, so callers have to check it.
  EXPECT_EQ(Camera::Main(world), nullptr);
  auto* first = world.CreateObject("First")->AddComponent<Camera>();
  auto* second = world.CreateObject("Second")->AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(world), first);
  first->SetEnabled(false);
  EXPECT_EQ(Camera::Main(world), second);
  // The older camera takes over again once enabled, so creation order decides, not the latest
  // switch.
  first->SetEnabled(true);
  EXPECT_EQ(Camera::Main(world), first);
  first->object().SetActive(false);
  EXPECT_EQ(Camera::Main(world), second);
}

}  // namespace
