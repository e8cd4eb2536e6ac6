// Point queries and collider bounds, as pointer presses and scripted presses use them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/physics/capsule_collider_2d.h"
#include "tests/engine/physics_test_scene.h"

using namespace eng;
using namespace physics_test;

namespace {

class PhysicsQueryTest : public ::testing::Test, public Scene {
 protected:
  std::vector<std::string> NamesAt(Vec2 p) {
    std::vector<std::string> out;
    for (Collider* c : physics().OverlapPoint(p)) out.push_back(c->object().name());
    return out;
  }
};

TEST_F(PhysicsQueryTest, OutlinesFollowOffsetScaleAndTurn) {
  // A 2 x 1 box shifted right by 0.5 (local), on an object at (2, 3) scaled 2 in x, turned 90:
  // its local x runs along world y, so it covers x in [1.5, 2.5] and y in [2, 6].
  Object* box = Body("Box", {2, 3}, BodyType::Static, false);
  Box(box, {2, 1})->setOffset({0.5f, 0});
  box->transform().setLocalScale({2, 1, 1});
  box->transform().setEulerAngles({0, 0, 90});
  // A circle takes the larger scale: radius 0.5 x 3.
  Object* ball = Body("Ball", {-5, 0}, BodyType::Static, false);
  Circle(ball, 0.5f);
  ball->transform().setLocalScale({1, 3, 1});
  // A horizontal capsule 4 x 1: round ends, so its corners are outside.
  Object* pill = Body("Pill", {0, -5}, BodyType::Static, false);
  auto* capsule = pill->AddComponent<CapsuleCollider2D>();
  capsule->setSize({4, 1});
  capsule->setDirection(CapsuleCollider2D::kHorizontal);

  struct Case {
    Vec2 point;
    const char* hit;  // "" for none
  };
  const Case cases[] = {{{2, 5.8f}, "Box"},   {{2, 2.2f}, "Box"},   {{2, 1.8f}, ""},
                        {{2.6f, 4}, ""},      {{-5, 1.4f}, "Ball"}, {{-5, 1.6f}, ""},
                        {{-3.6f, 0}, "Ball"}, {{1.9f, -5}, "Pill"}, {{0, -4.6f}, "Pill"},
                        {{1.9f, -4.6f}, ""},  {{2.1f, -5}, ""}};
  Frames(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.point.x) + ", " + std::to_string(c.point.y));
    const auto names = NamesAt(c.point);
    if (*c.hit)
      EXPECT_EQ(names, std::vector<std::string>{c.hit});
    else
      EXPECT_TRUE(names.empty()) << names.front();
  }
  const Vec2 centre = box->GetComponent<Collider>()->boundsCenter();
  EXPECT_NEAR(centre.x, 2, 1e-4f);
  EXPECT_NEAR(centre.y, 4, 1e-4f);
}

TEST_F(PhysicsQueryTest, QueriesSeeObjectsWhereTheyAreNowNotWhereTheLastStepLeftThem) {
  Object* button = Gate("Button", {0, 0});
  Frames(1);
  // Moved by code after the step, before the next: a press must land where it is drawn.
  button->transform().setPosition({5, 1, 0});
  EXPECT_EQ(NamesAt({5, 1}), std::vector<std::string>{"Button"});
  EXPECT_TRUE(NamesAt({0, 0}).empty());
  const Vec2 centre = button->GetComponent<Collider>()->boundsCenter();
  EXPECT_NEAR(centre.x, 5, 1e-5f);
  EXPECT_NEAR(centre.y, 1, 1e-5f);
}

TEST_F(PhysicsQueryTest, OnlyLiveCollidersAnswerInCreationOrder) {
  Object* under = Gate("Under", {0, 0}, BodyType::Static);
  Object* over = Gate("Over", {0.2f, 0}, BodyType::Static);
  Object* off = Gate("Off", {0, 0.2f}, BodyType::Static);
  Object* hidden = Gate("Hidden", {0.1f, 0.1f}, BodyType::Static);
  Object* asleep = Gate("Asleep", {0, 0});  // kinematic body switched off
  off->GetComponent<Collider>()->SetEnabled(false);
  hidden->SetActive(false);
  asleep->GetComponent<Rigidbody2D>()->SetEnabled(false);
  // Switching one off and on again moves it in the system's list, not in the answer's order.
  under->GetComponent<Collider>()->SetEnabled(false);
  under->GetComponent<Collider>()->SetEnabled(true);
  EXPECT_EQ(NamesAt({0.1f, 0.1f}), (std::vector<std::string>{"Under", "Over"}));
  (void)over;
  // A switched-off collider is pressed at its object's offset point.
  const Vec2 centre = off->GetComponent<Collider>()->boundsCenter();
  EXPECT_NEAR(centre.y, 0.2f, 1e-6f);
}

TEST_F(PhysicsQueryTest, ChildColliderIsFoundWhereTheChildIs) {
  Object* bird = Body("Bird", {0, 0});
  Object* wing = Body("Wing", {0, 0}, BodyType::Dynamic, false, bird);
  wing->transform().setLocalPosition({2, 0, 0});
  Box(wing, {1, 1});
  bird->transform().setEulerAngles({0, 0, 90});  // the wing swings round to (0, 2)
  EXPECT_EQ(NamesAt({0, 2}), std::vector<std::string>{"Wing"});
  Frames(1);
  EXPECT_EQ(NamesAt({0, 2}), std::vector<std::string>{"Wing"});
  // Moving the child on its body reshapes the body's fixture at the next step.
  wing->transform().setLocalPosition({3, 0, 0});
  Frames(1);
  EXPECT_EQ(NamesAt({0, 3}), std::vector<std::string>{"Wing"});
  EXPECT_TRUE(NamesAt({0, 2}).empty());
}

}  // namespace
