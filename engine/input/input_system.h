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
class InputSystem : public Subsystem {
 public:
  enum class Kind { Down, Move, Up, Wheel, KeyDown, KeyUp, Back, Background, Foreground };
  /// One input as queued: `at` for pointer and wheel input, `amount` the wheel's notches,
  /// `key` the key's name, `pointer` which pointer pressed, moved or lifted.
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

  void PlatformEvents(World& world) override;
  void ComponentRemoved(Component& c) override;

 private:
  void Queue(Event e);
  void Process(const Event& e);
  void PressObject(Object& o);
  void ReleaseObject(Object& o);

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
  std::map<std::string, std::vector<eng::Handle<Object>>> keyPressed_;  // per key
};

}  // namespace eng
