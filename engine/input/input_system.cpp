// Input routing: UI first, then world colliders; keys through key bindings.
#include "engine/input/input_system.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/device/device.h"
#include "engine/input/key_binding.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_system.h"

namespace eng {

// Collects pointer, wheel, key, back and focus events in a queue, then acts on them in arrival
// order when PlatformEvents runs. A pointer press is offered to the UI first and goes to the
// frontmost collider under it only if the UI does not take it. Presses are remembered per pointer
// and per key, so the release reaches whatever was pressed, wherever the pointer is by then.
// Pressed objects are kept as handles and looked up again at release.
InputSystem::InputSystem(World& world) : world_(world) {}

// The listener sees the event at once, before it is queued and so before it has any effect.
void InputSystem::Queue(Event e) {
  if (listener_) listener_(e);
  queue_.push_back(std::move(e));
}

void InputSystem::PointerDown(Vec2 p, int pointer) {
  Queue({Kind::Down, p, 0, {}, pointer});
}
void InputSystem::PointerMove(Vec2 p, int pointer) {
  Queue({Kind::Move, p, 0, {}, pointer});
}
void InputSystem::PointerUp(Vec2 p, int pointer) {
  Queue({Kind::Up, p, 0, {}, pointer});
}
void InputSystem::Wheel(Vec2 p, float notches) {
  Queue({Kind::Wheel, p, notches, {}});
}
void InputSystem::Key(const std::string& name, bool down) {
  Queue({down ? Kind::KeyDown : Kind::KeyUp, {0, 0}, 0, name});
}
void InputSystem::BackButton() {
  Queue({Kind::Back, {0, 0}, 0, {}});
}
void InputSystem::AppBackground(bool paused) {
  Queue({paused ? Kind::Background : Kind::Foreground, {0, 0}, 0, {}});
}

void InputSystem::PlatformEvents(World&) {
  // The back button counts for exactly one frame.
  Device::SetBackPressed(false);
  // Swapping the queue out first keeps the loop valid if a handler queues more input; such events
  // wait for the next call.
  std::vector<Event> batch;
  batch.swap(queue_);
  for (const Event& e : batch) Process(e);
}

// Casts the point onto the z = 0 plane before asking physics. Returns null without a physics
// system, a main camera or a hit.
Collider* InputSystem::ColliderAt(Vec2 gamePixel) const {
  auto* physics = world_.subsystem<PhysicsSystem>();
  Camera* cam = Camera::Main(world_);
  if (!physics || !cam) return nullptr;
  const Vec3 w = cam->ScreenToWorld(gamePixel, 0);
  std::vector<Collider*> hits = physics->OverlapPoint({w.x, w.y});
  if (hits.empty()) return nullptr;
  // Nearest the camera first (lowest z); among equals the one made last is on top.
  Collider* best = nullptr;
  float bestZ = 0;
  for (Collider* c : hits) {
    const float z = c->transform().position().z;
    // "<=" lets a later hit win a tie: with z values 2, 0, 0 the third collider is chosen.
    if (!best || z <= bestZ) {
      best = c;
      bestZ = z;
    }
  }
  return best;
}

// Loops by index and reads the size anew each pass, so OnPress may add components; ones added to
// the end are pressed too.
void InputSystem::PressObject(Object& o) {
  for (std::size_t i = 0; i < o.components().size(); ++i) {
    Component* c = o.components()[i].get();
    if (c->isActiveAndEnabled()) c->OnPress();
  }
}

void InputSystem::ReleaseObject(Object& o) {
  for (std::size_t i = 0; i < o.components().size(); ++i) {
    Component* c = o.components()[i].get();
    if (c->isActiveAndEnabled()) c->OnRelease();
  }
}

void InputSystem::Process(const Event& e) {
  UiSystem* ui = world_.subsystem<UiSystem>();
  switch (e.kind) {
    case Kind::Down: {
      Held& held = held_[e.pointer];
      // Clears what is left from an earlier press of this pointer that never got its Up.
      held = {};
      // One pointer at a time drives the UI. While pointer 0 holds a button, a press by pointer 1
      // skips the UI and goes straight to the colliders.
      const bool uiFree = !uiPointer_ || *uiPointer_ == e.pointer;
      held.toUi = uiFree && ui && ui->PointerDown(e.at);
      if (held.toUi) {
        uiPointer_ = e.pointer;
        return;
      }
      if (Collider* c = ColliderAt(e.at)) {
        held.pressed = eng::Handle<Object>(&c->object());
        PressObject(c->object());
      }
      return;
    }
    case Kind::Move:
      // With no pointer held by the UI the optional is empty and the comparison false, so the UI
      // gets moves only from the pointer it took.
      if (ui && uiPointer_ == e.pointer) ui->PointerMove(e.at);
      return;
    case Kind::Up: {
      auto it = held_.find(e.pointer);
      if (it == held_.end()) return;
      // Copied because erasing the entry ends the life of the original.
      const Held held = it->second;
      held_.erase(it);
      if (held.toUi) {
        if (ui) ui->PointerUp(e.at);
        uiPointer_.reset();
        return;
      }
      // The object may be gone since the press; the handle then gives null and the release is
      // dropped.
      if (Object* o = held.pressed.get()) ReleaseObject(*o);
      return;
    }
    case Kind::Wheel:
      if (ui) ui->Wheel(e.at, e.amount);
      return;
    case Kind::KeyDown: {
      // A non-empty list means the key is already down. One key may press several objects, and all
      // of them are recorded for KeyUp.
      auto& held = keyPressed_[e.key];
      if (!held.empty()) return;  // key repeat
      for (KeyBinding* b : world_.FindObjectsOfType<KeyBinding>(false)) {
        if (b->key != e.key || !b->isActiveAndEnabled()) continue;
        held.emplace_back(&b->object());
        PressObject(b->object());
      }
      if (held.empty()) held.emplace_back();  // remember the key is down even if nothing took it
      return;
    }
    case Kind::KeyUp: {
      auto it = keyPressed_.find(e.key);
      if (it == keyPressed_.end()) return;
      // Releases go to the objects recorded at KeyDown rather than to a new search, so changing a
      // binding's key while it is held does not lose the release.
      std::vector<eng::Handle<Object>> held = std::move(it->second);
      keyPressed_.erase(it);
      for (auto& h : held)
        if (Object* o = h.get()) ReleaseObject(*o);
      return;
    }
    case Kind::Back:
      Device::SetBackPressed(true);
      return;
    case Kind::Background:
    case Kind::Foreground:
      // Focus loss and minimising often come together; tell the game once per change.
      if ((e.kind == Kind::Background) == backgrounded_) return;
      backgrounded_ = e.kind == Kind::Background;
      // The UI's press is cancelled before the game hears of the change, and only when going to
      // the background.
      if (ui && backgrounded_) ui->CancelPointer();
      world_.SendAppBackground(e.kind == Kind::Background);
      return;
  }
}

// Gives a screen point for pressing the object: the centre of its UI rectangle if it has one, else
// its collider's centre projected through the main camera. Gives nullopt when there is no collider
// or camera for the second way.
std::optional<Vec2> InputSystem::PressPointOf(const Object& object) const {
  if (UiSystem* ui = world_.subsystem<UiSystem>())
    if (auto r = ui->ScreenRectOf(object)) return r->center();
  const Collider* col = object.GetComponent<Collider>();
  Camera* cam = Camera::Main(world_);
  if (!col || !cam) return std::nullopt;
  const Vec2 c = col->boundsCenter();
  return cam->WorldToScreen({c.x, c.y, object.transform().position().z});
}

void InputSystem::ComponentRemoved(Component&) {}

}  // namespace eng
