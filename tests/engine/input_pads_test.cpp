// Game controllers through SDL: a virtual pad plugged in, pressed, rumbled and pulled out.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/device/device.h"
#include "engine/input/input_system.h"
#include "engine/input/key_binding.h"
#include "engine/input/sdl_pads.h"

using namespace eng;

namespace {

// Drives a pad reader with an SDL virtual controller, from plugging in to pulling out. The fixture
// attaches the device, and each pump hands the queued SDL events to the pads and then runs a world
// frame, so bound presses show up in a counter on the same object. Rumble travels the other way,
// from the device layer through SDL into a callback that records it.
class PressCounter : public Component {
 public:
  void OnPress() override { ++presses; }
  void OnRelease() override { ++releases; }
  int presses = 0;
  int releases = 0;
};

struct Rumbles {
  int count = 0;
  Uint16 low = 0, high = 0;
};

int SDLCALL Rumble(void* userdata, Uint16 low, Uint16 high) {
  auto* r = static_cast<Rumbles*>(userdata);
  ++r->count;
  r->low = low;
  r->high = high;
  return 0;
}

class PadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Device::Reset();
    ASSERT_TRUE(pads.Open());
    binding = world.CreateObject("Shot")->AddComponent<KeyBinding>();
    binding->pad = {"a"};
    counter = binding->object().AddComponent<PressCounter>();
  }
  void TearDown() override {
    // SDL keeps a pointer to this fixture's rumble record, so a pad still attached must go before
    // the fixture does; -1 means there is none.
    if (index >= 0) SDL_JoystickDetachVirtual(index);
  }
  /// Feeds the pending SDL events to the pads, then runs a frame.
  void Pump() {
    SDL_Event e;
    SDL_PumpEvents();
    while (SDL_PollEvent(&e)) pads.Feed(e, input);
    world.Frame(0.02);
  }
  void Attach() {
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "test pad";
    desc.userdata = &rumbles;
    desc.Rumble = Rumble;
    index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    Pump();
    // SDL finds only opened joysticks by instance id, so this lookup has to follow the pump that
    // lets the pads open the device.
    joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    ASSERT_NE(joystick, nullptr) << "opened by the pads when it was plugged in";
  }

  World world;
  // Bound from the world during construction, so the world must stay declared above it.
  InputSystem& input = world.EnsureSubsystem<InputSystem>();
  SdlPads pads;
  KeyBinding* binding = nullptr;
  PressCounter* counter = nullptr;
  Rumbles rumbles;
  int index = -1;
  SDL_Joystick* joystick = nullptr;
};

TEST_F(PadsTest, APadPluggedInPressesRumblesAndLetsGoWhenPulledOut) {
  EXPECT_EQ(pads.count(), 0);
  EXPECT_FALSE(Device::CanVibrate()) << "nothing to vibrate before a pad is there";
  Attach();
  EXPECT_EQ(pads.count(), 1);

  // This only sets the virtual device's state; the press becomes an event at the next pump.
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
  Pump();
  EXPECT_EQ(counter->presses, 1) << "the south button reaches its binding";
  EXPECT_EQ(input.lastControl(), InputSystem::Control::Pad);

  ASSERT_TRUE(Device::CanVibrate());
  Device::Vibrate(0.5f, 100);
  EXPECT_EQ(rumbles.count, 1);
  // Half of the 16-bit maximum 65535 is 32767.5, cut to 32767 for both motors.
  EXPECT_EQ(rumbles.low, 32767);
  EXPECT_EQ(rumbles.high, 32767);

  // Pulled out with the button held: the press is let go.
  ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
  // Keeps TearDown from detaching a second time.
  index = -1;
  Pump();
  EXPECT_EQ(pads.count(), 0);
  EXPECT_EQ(counter->releases, 1);
  EXPECT_FALSE(Device::CanVibrate());
  Device::Vibrate(0.5f, 100);
  // Still the one call from before: with no pad left, the second request reaches no motor.
  EXPECT_EQ(rumbles.count, 1);

  // Plugged in again while the game runs.
  Attach();
  EXPECT_EQ(pads.count(), 1);
}

}  // namespace
