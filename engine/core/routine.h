// Timed routines as C++20 coroutines: the awaitable waits and the scheduler that resumes them.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/handle.h"

namespace eng {

class Component;

/// What a suspended routine waits for.
enum class WaitKind { None, NextFrame, GameSeconds, RealSeconds, PhysicsStep, EndOfFrame, Until };

struct WaitState {
  WaitKind kind = WaitKind::None;
  double amount = 0;       ///< seconds asked for (relative), for the timed kinds
  double until = 0;        ///< absolute time the wait ends, stamped by the scheduler
  std::uint64_t mark = 0;  ///< counter value when the wait began; never resumes in that tick
  std::function<bool()> condition;
};

/// Return type of a routine: `Routine Blink() { ...; co_await WaitSeconds(0.1f); ... }`.
/// A routine does nothing until a component starts it; the component then owns it.
class Routine {
 public:
  struct promise_type {
    WaitState wait;
    std::exception_ptr error;
    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  ~Routine();
  /// Gives up ownership of the coroutine frame (the scheduler takes it).
  Handle release() {
    Handle h = h_;
    h_ = nullptr;
    return h;
  }

 private:
  Handle h_;
};

namespace detail {
struct WaitAwaiter {
  WaitState state;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept { h.promise().wait = std::move(state); }
  void await_resume() const noexcept {}
};
}  // namespace detail

/// Waits `seconds` of game time (stands still while the time scale is 0).
inline detail::WaitAwaiter WaitSeconds(double seconds) {
  return {{WaitKind::GameSeconds, seconds, 0, 0, {}}};
}
/// Waits `seconds` of real time (goes on while the game is paused).
inline detail::WaitAwaiter WaitRealSeconds(double seconds) {
  return {{WaitKind::RealSeconds, seconds, 0, 0, {}}};
}
/// Waits until after the next physics step.
inline detail::WaitAwaiter WaitPhysicsStep() {
  return {{WaitKind::PhysicsStep, 0, 0, 0, {}}};
}
/// Waits until the end of this frame, after rendering.
inline detail::WaitAwaiter WaitEndOfFrame() {
  return {{WaitKind::EndOfFrame, 0, 0, 0, {}}};
}
/// Waits one frame.
inline detail::WaitAwaiter WaitNextFrame() {
  return {{WaitKind::NextFrame, 0, 0, 0, {}}};
}
/// Waits until `condition` holds; it is tested once per frame, the first time next frame.
/// Capture only plain pointers or Handles in the condition: GCC 12 destroys temporaries of a
/// co_await expression twice, which breaks a captured shared_ptr or other owning value.
inline detail::WaitAwaiter WaitUntil(std::function<bool()> condition) {
  return {{WaitKind::Until, 0, 0, 0, std::move(condition)}};
}

/// Names one started routine so it can be stopped. 0 names none.
struct RoutineHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

/// The clocks and counters routines wait on; owned by the World.
struct RoutineClock {
  double gameTime = 0;
  double realTime = 0;
  std::uint64_t frame = 0;
  std::uint64_t physicsStep = 0;
  std::uint64_t endOfFramePass = 0;
};

/// Keeps every running routine and resumes each at its moment of the frame.
class RoutineScheduler {
 public:
  explicit RoutineScheduler(const RoutineClock& clock) : clock_(clock) {}
  ~RoutineScheduler();

  /// Takes the routine, runs it at once to its first wait, and returns its handle (a routine
  /// that ends before any wait still gets a handle, which names nothing running).
  RoutineHandle Start(Routine routine, Component* owner);
  void Stop(RoutineHandle handle);
  void StopOwnedBy(const Component* owner);
  bool IsRunning(RoutineHandle handle) const;
  std::size_t count() const;

  /// Frame phase 5: next-frame, game-seconds, real-seconds and condition waits.
  void ResumeFrameWaits();
  /// After each physics step.
  void ResumePhysicsWaits();
  /// Frame phase 7.
  void ResumeEndOfFrameWaits();
  /// Ends every routine (world shutdown).
  void Clear();

 private:
  struct Record {
    Routine::Handle h;
    std::uint64_t id;
    const Component* owner;
    bool stopped = false;
  };
  void Resume(Record& r);
  void Stamp(Record& r);
  bool Due(const Record& r, WaitKind pass) const;
  void Pass(WaitKind pass);
  void Sweep();

  const RoutineClock& clock_;
  std::vector<std::unique_ptr<Record>> records_;
  std::uint64_t nextId_ = 1;
  int passDepth_ = 0;
};

}  // namespace eng
