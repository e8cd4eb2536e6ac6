// Press routing: UI first, then the topmost collider; releases follow the press; keys; back.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/device/device.h"
#include "engine/input/input_system.h"
#include "engine/input/key_binding.h"
#include "engine/input/sdl_input.h"
#include "engine/physics/box_collider_2d.h"
#include "engine/physics/physics_system.h"
#include "engine/render/camera.h"
#include "engine/render/software_backend.h"
#include "engine/ui/blocker.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"

using namespace eng;

namespace {

class PressCounter : public Component {
 public:
  void OnPress() override { ++presses; }
  void OnRelease() override { ++releases; }
  int presses = 0;
  int releases = 0;
};

class InputTest : public ::testing::Test {
 protected:
  InputTest() {
    input = &world.EnsureSubsystem<InputSystem>();
    world.EnsureSubsystem<PhysicsSystem>();
    world.EnsureSubsystem<UiSystem>();
    Object* cam = world.CreateObject("Camera");
    cam->transform().setLocalPosition({0, 0, -10});
    cam->AddComponent<Camera>()->orthographicSize = 5;
  }
  // A square collider at (x, y, z) with a press counter.
  PressCounter* Area(const std::string& name, float x, float y, float z, float size) {
    Object* o = world.CreateObject(name);
    o->transform().setLocalPosition({x, y, z});
    o->AddComponent<BoxCollider2D>()->setSize({size, size});
    return o->AddComponent<PressCounter>();
  }
  Vec2 Screen(float x, float y) { return Camera::Main(world)->WorldToScreen({x, y, 0}); }
  void Step() { world.Frame(0.02); }

  World world;
  InputSystem* input = nullptr;
};

TEST_F(InputTest, ReleaseReachesThePressedColliderAfterThePointerMoves) {
  PressCounter* right = Area("Right", 3, 0, 0, 2);
  PressCounter* left = Area("Left", -3, 0, 0, 2);
  Step();
  input->PointerDown(Screen(3, 0));
  Step();
  EXPECT_EQ(right->presses, 1);
  input->PointerMove(Screen(-3, 0));
  input->PointerUp(Screen(-3, 0));
  Step();
  EXPECT_EQ(right->releases, 1);
  EXPECT_EQ(left->presses + left->releases, 0);
}

TEST_F(InputTest, EmptySkyReachesNothingAndTheNearestColliderWins) {
  PressCounter* back = Area("Back", 0, 0, 5, 4);
  PressCounter* front = Area("Front", 0, 0, -1, 4);
  Step();
  input->PointerDown(Screen(4, 4));
  input->PointerUp(Screen(4, 4));
  Step();
  EXPECT_EQ(back->presses + front->presses, 0);
  input->PointerDown(Screen(0, 0));
  Step();
  EXPECT_EQ(front->presses, 1);
  EXPECT_EQ(back->presses, 0);
}

TEST_F(InputTest, TheUiTakesAPressFirst) {
  PressCounter* area = Area("Area", 0, 0, 0, 20);
  Object* canvas = world.CreateObject("Canvas");
  canvas->AddComponent<Canvas>();
  Object* shade = world.CreateObject("Shade", canvas);
  shade->AddComponent<UiRect>();
  shade->AddComponent<Blocker>();
  Step();
  input->PointerDown(Screen(0, 0));
  input->PointerUp(Screen(0, 0));
  Step();
  EXPECT_EQ(area->presses + area->releases, 0);
  shade->SetActive(false);
  input->PointerDown(Screen(0, 0));
  Step();
  EXPECT_EQ(area->presses, 1);
}

// Two fingers hold two press areas at once (the main area and "LeftClick"); each lift
// releases only what that finger pressed, wherever it is by then.
TEST_F(InputTest, EachFingerHoldsWhatItPressedUntilItLifts) {
  PressCounter* main = Area("Main", 3, 0, 0, 2);
  PressCounter* left = Area("Left", -3, 0, 0, 2);
  Step();
  input->PointerDown(Screen(3, 0), 1);
  input->PointerDown(Screen(-3, 0), 2);
  Step();
  EXPECT_EQ(main->presses, 1);
  EXPECT_EQ(left->presses, 1);
  input->PointerMove(Screen(3, 0), 2);
  input->PointerUp(Screen(3, 0), 2);
  Step();
  EXPECT_EQ(left->releases, 1);
  EXPECT_EQ(main->releases, 0);  // finger 1 still holds it
  input->PointerUp(Screen(0, 4), 1);
  input->PointerUp(Screen(0, 4), 1);  // a second lift of the same finger does nothing
  Step();
  EXPECT_EQ(main->releases, 1);
  EXPECT_EQ(left->releases, 1);
}

// The UI follows one pointer: while a finger is on it, another finger's press goes to the
// world, and lifting that finger leaves the UI's press alone.
TEST_F(InputTest, TheUiFollowsOnePointerWhileAnotherPressesTheWorld) {
  PressCounter* area = Area("Area", 0, 0, 0, 20);
  Object* canvas = world.CreateObject("Canvas");
  canvas->AddComponent<Canvas>();
  Object* shade = world.CreateObject("Shade", canvas);
  shade->AddComponent<UiRect>();
  shade->AddComponent<Blocker>();
  Step();
  input->PointerDown(Screen(0, 0), 1);
  input->PointerDown(Screen(0, 0), 2);
  Step();
  EXPECT_EQ(area->presses, 1);  // finger 2: the UI was taken by finger 1
  input->PointerUp(Screen(0, 0), 2);
  input->PointerUp(Screen(0, 0), 1);
  Step();
  EXPECT_EQ(area->releases, 1);
  input->PointerDown(Screen(0, 0), 2);  // the UI is free again
  input->PointerUp(Screen(0, 0), 2);
  Step();
  EXPECT_EQ(area->presses, 1);
}

TEST_F(InputTest, KeysHoldBoundObjectsAndBackLastsOneFrame) {
  PressCounter* area = Area("Area", 0, 0, 0, 2);
  area->object().AddComponent<KeyBinding>()->key = "Space";
  Step();
  input->Key("Space", true);
  input->Key("Space", true);  // a repeat does not press twice
  Step();
  EXPECT_EQ(area->presses, 1);
  input->Key("Space", false);
  Step();
  EXPECT_EQ(area->releases, 1);

  input->BackButton();
  Step();
  EXPECT_TRUE(Device::BackPressed());
  Step();
  EXPECT_FALSE(Device::BackPressed());
}

TEST_F(InputTest, PressPointOfAnObjectIsItsColliderCentreOnScreen) {
  Area("Area", 2, 1, 0, 1);
  const auto p = input->PressPointOf(*world.FindByPath("Area"));
  ASSERT_TRUE(p.has_value());
  EXPECT_NEAR(p->x, Screen(2, 1).x, 0.5);
  EXPECT_NEAR(p->y, Screen(2, 1).y, 0.5);
  EXPECT_FALSE(input->PressPointOf(*world.FindByPath("Camera")).has_value());
}

// The window's focus and minimising are the desktop's going to the background and back: the
// game hears of each change once, however many of the window's events announce it.
TEST_F(InputTest, WindowFocusAndMinimisingReachTheGameAsBackgroundAndForeground) {
  class Listener : public Component {
   public:
    void OnAppBackground(bool paused) override { heard.push_back(paused); }
    std::vector<bool> heard;
  };
  auto* l = world.CreateObject("Listener")->AddComponent<Listener>();
  SoftwareBackend backend;
  auto windowEvent = [&](Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    EXPECT_TRUE(FeedSdlEvent(e, *input, backend));
  };
  windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  windowEvent(SDL_WINDOWEVENT_MINIMIZED);
  world.Frame(0.02);
  EXPECT_EQ(l->heard, std::vector<bool>{true});
  windowEvent(SDL_WINDOWEVENT_RESTORED);
  windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  world.Frame(0.02);
  EXPECT_EQ(l->heard, (std::vector<bool>{true, false}));
  windowEvent(SDL_WINDOWEVENT_MINIMIZED);
  world.Frame(0.02);
  EXPECT_EQ(l->heard, (std::vector<bool>{true, false, true}));

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_FALSE(FeedSdlEvent(quit, *input, backend)) << "closing the window ends the run";
}

}  // namespace
