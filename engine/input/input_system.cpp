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
void InputSystem::PadButton(const std::string& button, bool down, int pad) {
  Queue({down ? Kind::PadDown : Kind::PadUp, {0, 0}, 0, button, pad});
}
void InputSystem::PadAxis(const std::string& axis, float value, int pad) {
  Queue({Kind::PadAxis, {0, 0}, value, axis, pad});
}
void InputSystem::PadRemoved(int pad) {
  Queue({Kind::PadRemoved, {0, 0}, 0, {}, pad});
}
void InputSystem::BackButton() {
  Queue({Kind::Back, {0, 0}, 0, {}});
}
void InputSystem::AppBackground(bool paused) {
  Queue({paused ? Kind::Background : Kind::Foreground, {0, 0}, 0, {}});
}

void InputSystem::PlatformEvents(World& world) {
  // The back, pause and full-screen presses count for exactly one frame.
  Device::SetBackPressed(false);
  Device::SetPausePressed(false);
  Device::SetFullscreenPressed(false);
  realTime_ = world.time().realTime;
  std::vector<Event> batch;
  batch.swap(queue_);
  for (const Event& e : batch) Process(e);
  // Held directions repeat, as a held arrow key moves on through a list.
  if (UiSystem* ui = world_.subsystem<UiSystem>())
    for (auto& [id, held] : directions_)
      if (realTime_ >= held.nextAt) {
        ui->Navigate(held.direction);
        held.nextAt = std::max(held.nextAt + kRepeatInterval, realTime_ - kRepeatInterval);
      }
}

const char* InputSystem::Name(Control c) {
  switch (c) {
    case Control::Touch:
      return "touch";
    case Control::Mouse:
      return "mouse";
    case Control::Keyboard:
      return "keyboard";
    case Control::Pad:
      return "pad";
  }
  return "touch";
}

namespace {

// Binding ids: "key:Space", "pad0:a". The pad's number keeps two pads' presses apart.
std::string KeyId(const std::string& key) {
  return "key:" + key;
}
std::string PadId(int pad, const std::string& name) {
  return "pad" + std::to_string(pad) + ":" + name;
}

// The direction a key or d-pad button steers the focus; {0, 0} for none. Screen y grows down.
Vec2 DirectionOf(const std::string& name) {
  if (name == "Up" || name == "dpup") return {0, -1};
  if (name == "Down" || name == "dpdown") return {0, 1};
  if (name == "Left" || name == "dpleft") return {-1, 0};
  if (name == "Right" || name == "dpright") return {1, 0};
  return {0, 0};
}

}  // namespace

void InputSystem::ControlDown(const std::string& id, bool submits) {
  if (keyPressed_.count(id)) return;  // already down (a key's repeat)
  HeldControl& held = keyPressed_[id];
  const std::size_t colon = id.find(':');
  const bool isKey = id.compare(0, colon, "key") == 0;
  const std::string name = id.substr(colon + 1);
  std::vector<KeyBinding*> bindings;
  for (KeyBinding* b : world_.FindObjectsOfType<KeyBinding>(false))
    if (b->isActiveAndEnabled() && b->Binds(name, isKey)) bindings.push_back(b);
  // A control bound in the world presses the UI only while a window is up: a widget sliding
  // into play must not take the key or button the player is playing with.
  UiSystem* ui = world_.subsystem<UiSystem>();
  if (submits && ui && (bindings.empty() || ui->WindowUp()) && ui->SubmitDown()) {
    held.toUi = true;
    return;
  }
  for (KeyBinding* b : bindings) {
    // Two bindings on one object (or two keys of one binding) press it once.
    const bool already = std::any_of(held.pressed.begin(), held.pressed.end(),
                                     [b](const auto& h) { return h.get() == &b->object(); });
    if (already) continue;
    held.pressed.emplace_back(&b->object());
    PressObject(b->object());
  }
}

void InputSystem::ControlUp(const std::string& id) {
  auto it = keyPressed_.find(id);
  if (it == keyPressed_.end()) return;
  const HeldControl held = std::move(it->second);
  keyPressed_.erase(it);
  if (held.toUi) {
    if (UiSystem* ui = world_.subsystem<UiSystem>()) ui->SubmitUp();
    return;
  }
  for (const auto& h : held.pressed)
    if (Object* o = h.get()) ReleaseObject(*o);
}

void InputSystem::DirectionDown(const std::string& id, Vec2 direction) {
  if (directions_.count(id)) return;
  directions_[id] = {direction, realTime_ + kRepeatDelay};
  if (UiSystem* ui = world_.subsystem<UiSystem>()) ui->Navigate(direction);
}

void InputSystem::DirectionUp(const std::string& id) {
  directions_.erase(id);
}

void InputSystem::Axis(const Event& e) {
  const float v = e.amount;
  const bool stick = e.key == "leftx" || e.key == "lefty";
  const bool trigger = e.key == "lefttrigger" || e.key == "righttrigger";
  if (!stick && !trigger) return;
  // Each half of an axis is a button of its own that is pushed past kAxisPush and let go
  // below kAxisRelease, so a stick resting near the line does not flicker.
  for (int sign : {-1, 1}) {
    if (trigger && sign < 0) continue;
    const std::string id = PadId(e.pointer, e.key + (sign < 0 ? "-" : "+"));
    const float along = v * static_cast<float>(sign);
    bool& pushed = axisPushed_[id];
    if (!pushed && along >= kAxisPush) {
      pushed = true;
      lastControl_ = Control::Pad;
      if (trigger)
        ControlDown(PadId(e.pointer, e.key), false);
      else
        DirectionDown(id, e.key == "leftx" ? Vec2(static_cast<float>(sign), 0)
                                           : Vec2(0, static_cast<float>(sign)));
    } else if (pushed && along < kAxisRelease) {
      pushed = false;
      if (trigger)
        ControlUp(PadId(e.pointer, e.key));
      else
        DirectionUp(id);
    }
  }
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
      lastControl_ = e.pointer == 0 ? Control::Mouse : Control::Touch;
      // A pointer player needs no ring; the focus stays where it was for the next key.
      if (ui) ui->SetFocusShown(false);
      Held& held = held_[e.pointer];
      held = {};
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
      if (ui && uiPointer_ == e.pointer) ui->PointerMove(e.at);
      return;
    case Kind::Up: {
      auto it = held_.find(e.pointer);
      if (it == held_.end()) return;
      const Held held = it->second;
      held_.erase(it);
      if (held.toUi) {
        if (ui) ui->PointerUp(e.at);
        uiPointer_.reset();
        return;
      }
      if (Object* o = held.pressed.get()) ReleaseObject(*o);
      return;
    }
    case Kind::Wheel:
      lastControl_ = Control::Mouse;
      if (ui) ui->Wheel(e.at, e.amount);
      return;
    case Kind::KeyDown: {
      lastControl_ = Control::Keyboard;
      if (e.key == "F11") {
        Device::SetFullscreenPressed(true);
        return;
      }
      const Vec2 dir = DirectionOf(e.key);
      if (dir != Vec2(0, 0)) {
        DirectionDown(KeyId(e.key), dir);
        return;
      }
      const bool submits = e.key == "Return" || e.key == "Keypad Enter" || e.key == "Space";
      ControlDown(KeyId(e.key), submits);
      return;
    }
    case Kind::KeyUp:
      DirectionUp(KeyId(e.key));
      ControlUp(KeyId(e.key));
      return;
    case Kind::PadDown: {
      lastControl_ = Control::Pad;
      const Vec2 dir = DirectionOf(e.key);
      if (dir != Vec2(0, 0)) {
        DirectionDown(PadId(e.pointer, e.key), dir);
      } else if (e.key == "b") {
        Process({Kind::Back, {0, 0}, 0, {}, 0});
      } else if (e.key == "start") {
        Device::SetPausePressed(true);
      } else {
        ControlDown(PadId(e.pointer, e.key), e.key == "a");
      }
      return;
    }
    case Kind::PadUp:
      DirectionUp(PadId(e.pointer, e.key));
      ControlUp(PadId(e.pointer, e.key));
      return;
    case Kind::PadAxis:
      Axis(e);
      return;
    case Kind::PadRemoved: {
      const std::string prefix = PadId(e.pointer, "");
      auto mine = [&](const std::string& id) { return id.rfind(prefix, 0) == 0; };
      std::vector<std::string> ids;
      for (const auto& [id, held] : keyPressed_)
        if (mine(id)) ids.push_back(id);
      for (const std::string& id : ids) ControlUp(id);
      std::erase_if(directions_, [&](const auto& d) { return mine(d.first); });
      std::erase_if(axisPushed_, [&](const auto& a) { return mine(a.first); });
      return;
    }
    case Kind::Back:
      // An open window with a close control takes the back press; otherwise the game does.
      if (ui && ui->Back()) return;
      Device::SetBackPressed(true);
      return;
    case Kind::Background:
    case Kind::Foreground:
      // Focus loss and minimising often come together; tell the game once per change.
      if ((e.kind == Kind::Background) == backgrounded_) return;
      backgrounded_ = e.kind == Kind::Background;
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
