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

TEST_F(InputTest, PadButtonsTriggersAndKeysHoldTheirBindingsOnceEach) {
  PressCounter* shot = Area("Shot", 3, 0, 0, 2);
  auto* sb = shot->object().AddComponent<KeyBinding>();
  sb->key = "Space";
  sb->pad = {"a"};
  PressCounter* boost = Area("Boost", -3, 0, 0, 2);
  auto* bb = boost->object().AddComponent<KeyBinding>();
  bb->key = "Left Shift";
  bb->keys = {"Right Shift"};
  bb->pad = {"leftshoulder", "lefttrigger"};
  Step();
  input->PadButton("a", true);
  input->Key("Space", true);  // both held: one press, released by the last one up
  Step();
  EXPECT_EQ(shot->presses, 2) << "each control presses on its own, as two fingers would";
  EXPECT_EQ(input->lastControl(), InputSystem::Control::Keyboard);
  input->PadButton("a", false);
  input->Key("Space", false);
  Step();
  EXPECT_EQ(shot->releases, 2);

  // A trigger is a button past half way; it lets go below 0.3, not on every small wobble.
  input->PadAxis("lefttrigger", 0.4f);
  Step();
  EXPECT_EQ(boost->presses, 0);
  input->PadAxis("lefttrigger", 0.8f);
  input->PadAxis("lefttrigger", 0.4f);
  Step();
  EXPECT_EQ(boost->presses, 1);
  EXPECT_EQ(boost->releases, 0);
  EXPECT_EQ(input->lastControl(), InputSystem::Control::Pad);
  input->PadAxis("lefttrigger", 0.1f);
  input->Key("Right Shift", true);
  Step();
  EXPECT_EQ(boost->releases, 1);
  EXPECT_EQ(boost->presses, 2) << "the binding's further keys";

  // A pad pulled out lets go of what it held.
  input->PadButton("leftshoulder", true, 7);
  Step();
  EXPECT_EQ(boost->presses, 3);
  input->PadRemoved(7);
  Step();
  EXPECT_EQ(boost->releases, 2);
  input->PadButton("leftshoulder", false, 7);
  Step();
  EXPECT_EQ(boost->releases, 2) << "nothing is let go twice";

  // East is the back button, Start a pause press, F11 a full-screen press: one frame each.
  input->PadButton("b", true);
  input->PadButton("start", true);
  input->Key("F11", true);
  Step();
  EXPECT_TRUE(Device::BackPressed());
  EXPECT_TRUE(Device::PausePressed());
  EXPECT_TRUE(Device::FullscreenPressed());
  Step();
  EXPECT_FALSE(Device::BackPressed() || Device::PausePressed() || Device::FullscreenPressed());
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
