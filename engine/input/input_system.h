// Routes presses, releases, keys, the back button and background changes into the frame.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/subsystem.h"

namespace eng {

class Collider;
class Object;
class World;

/// Collects input between frames and hands it out in frame phase 1, in arrival order. A
/// press goes first to the UI; when no UI takes it, to the topmost world collider under the
/// pointer (lowest z first, then the one made last); the release goes to whatever got the
/// press, wherever the pointer is by then. Positions are game pixels (1280 x 720, y down).
/// Pointers are told apart by number (0 the mouse, others fingers): each finger holds what it
/// pressed until it lifts, so several press areas can be held at once. The UI follows one
/// pointer at a time; another finger's press meanwhile goes to the world.
///
/// Keys and pads steer the UI's focus and reach key bindings. Arrows and a pad's d-pad or left
/// stick move the focus; Enter presses the focused widget; Space and the pad's south button
/// ("a") press it too while a widget can take the focus and a window is up (or nothing binds
/// them), and otherwise reach their bindings; a pad's east button ("b") is the back button, its
/// Start a pause press (Device); F11 a full-screen press. Everything else reaches the bindings of
/// its key or pad button. What the player used last (touch, mouse, keys or a pad) is kept for the
/// on-screen hints.
class InputSystem : public Subsystem {
 public:
  enum class Kind {
    Down,
    Move,
    Up,
    Wheel,
    KeyDown,
    KeyUp,
    Back,
    Background,
    Foreground,
    PadDown,
    PadUp,
    PadAxis,
    PadRemoved,
  };
  /// What the player steers with; the hints name its controls.
  enum class Control { Touch, Mouse, Keyboard, Pad };
  /// One input as queued: `at` for pointer and wheel input, `amount` the wheel's notches or a
  /// pad axis's value (-1 to 1; triggers 0 to 1), `key` the key's, pad button's or axis's name
  /// (SDL's: "Space", "a", "dpleft", "leftx", "lefttrigger"), `pointer` which pointer pressed,
  /// moved or lifted, or which pad.
  struct Event {
    Kind kind;
    Vec2 at{0, 0};
    float amount = 0;
    std::string key;
    int pointer = 0;
  };

  explicit InputSystem(World& world);

  /// Called with every input as it is queued, from the window and scripts alike (a recording
  /// run writes them down); an empty function stops it.
  void SetListener(std::function<void(const Event&)> listener) { listener_ = std::move(listener); }

  // --- Queued by the platform layer (window events) or by scripts ---------------------------
  void PointerDown(Vec2 gamePixel, int pointer = 0);
  void PointerMove(Vec2 gamePixel, int pointer = 0);
  void PointerUp(Vec2 gamePixel, int pointer = 0);
  void Wheel(Vec2 gamePixel, float notches);
  /// A keyboard key by its SDL name ("Space", "Left Shift").
  void Key(const std::string& name, bool down);
  /// A game controller's button by SDL's name ("a", "b", "start", "dpup", "leftshoulder").
  void PadButton(const std::string& button, bool down, int pad = 0);
  /// A game controller's axis by SDL's name ("leftx", "lefty", "lefttrigger"), -1 to 1.
  void PadAxis(const std::string& axis, float value, int pad = 0);
  /// The pad was unplugged: what it held is let go.
  void PadRemoved(int pad);
  /// The device back button (Escape on a desktop): latched for the next frame.
  void BackButton();
  /// The app went to the background (true) or came back (false).
  void AppBackground(bool paused);
  using Subsystem::AppBackground;

  /// Where a real press on this object would land: the centre of its UI rectangle, else of its
  /// collider seen through the main camera. nullopt when it has neither.
  std::optional<Vec2> PressPointOf(const Object& object) const;
  /// The collider a press at that point would reach (nullptr for empty sky).
  Collider* ColliderAt(Vec2 gamePixel) const;

  /// What the player used last: a finger, the mouse, the keyboard or a pad. Starts as touch.
  Control lastControl() const { return lastControl_; }
  /// The platform layer says what a run starts with (a desktop window: the mouse).
  void SetLastControl(Control c) { lastControl_ = c; }
  static const char* Name(Control c);

  /// Real seconds a held direction waits before it repeats, and between repeats.
  static constexpr double kRepeatDelay = 0.4;
  static constexpr double kRepeatInterval = 0.12;
  /// How far a stick or trigger must go to count as pushed, and come back to count as let go.
  static constexpr float kAxisPush = 0.5f;
  static constexpr float kAxisRelease = 0.3f;

  void PlatformEvents(World& world) override;
  void ComponentRemoved(Component& c) override;

 private:
  void Queue(Event e);
  void Process(const Event& e);
  void PressObject(Object& o);
  void ReleaseObject(Object& o);
  /// A key or pad button by its binding name ("key:Space", "pad:a") goes down or up.
  void ControlDown(const std::string& id, bool submits);
  void ControlUp(const std::string& id);
  /// A direction held by a key, the d-pad or a stick: moves the focus now and repeats.
  void DirectionDown(const std::string& id, Vec2 direction);
  void DirectionUp(const std::string& id);
  void Axis(const Event& e);

  World& world_;
  std::vector<Event> queue_;
  std::function<void(const Event&)> listener_;
  /// What each pointer that is down pressed: the UI, or a world object (possibly none).
  struct Held {
    bool toUi = false;
    eng::Handle<Object> pressed;
  };
  std::map<int, Held> held_;
  std::optional<int> uiPointer_;  // the pointer the UI follows
  bool backgrounded_ = false;
  /// Per key or pad button ("key:Space", "pad0:a"): the bound objects it pressed; `toUi` when
  /// the press went to the focused widget instead.
  struct HeldControl {
    bool toUi = false;
    std::vector<eng::Handle<Object>> pressed;
  };
  std::map<std::string, HeldControl> keyPressed_;
  /// Directions held, for the repeat: by key or pad control id.
  struct HeldDirection {
    Vec2 direction{0, 0};
    double nextAt = 0;  // real time of the next repeat
  };
  std::map<std::string, HeldDirection> directions_;
  /// Sticks and triggers pushed past kAxisPush, by "pad0:leftx+" style id.
  std::map<std::string, bool> axisPushed_;
  double realTime_ = 0;
  Control lastControl_ = Control::Touch;
};

}  // namespace eng
