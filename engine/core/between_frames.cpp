// Pumps of the workers that run on the frame-loop thread.
#include "engine/core/between_frames.h"

#include "engine/core/dispatcher.h"

#include <chrono>
#include <memory>
#include <thread>
#include <mutex>
#include <utility>
#include <vector>

namespace eng {

namespace {

struct Entry {
  int id;
  BetweenFrames::Pump pump;
  bool removed = false;
};

struct Registry {
  std::mutex mutex;
  std::vector<std::shared_ptr<Entry>> entries;
  int nextId = 1;
  int lastRan = 0;  // the pump that ran last: the next round starts after it
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  bool active = true;
#else
  bool active = false;
#endif
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

bool BetweenFrames::Active() {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.active;
}

void BetweenFrames::SetActive(bool active) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.active = active;
}

int BetweenFrames::Add(Pump pump) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  const int id = r.nextId++;
  r.entries.push_back(std::make_shared<Entry>(Entry{id, std::move(pump)}));
  return id;
}

void BetweenFrames::Remove(int id) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  for (auto it = r.entries.begin(); it != r.entries.end(); ++it) {
    if ((*it)->id != id) continue;
    // A round under way may hold it still; it must not call a pump whose owner is gone.
    (*it)->removed = true;
    r.entries.erase(it);
    return;
  }
}

std::size_t BetweenFrames::RunDue(double budgetSeconds) {
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(budgetSeconds));
  std::size_t ran = 0;
  while (true) {
    Registry& r = registry();
    std::vector<std::shared_ptr<Entry>> round;
    {
      std::lock_guard<std::mutex> lock(r.mutex);
      // Turns go on where the last call stopped, so a short budget still serves every pump.
      std::size_t first = 0;
      for (std::size_t i = 0; i < r.entries.size(); ++i)
        if (r.entries[i]->id == r.lastRan) first = i + 1;
      for (std::size_t i = 0; i < r.entries.size(); ++i)
        round.push_back(r.entries[(first + i) % r.entries.size()]);
    }
    bool any = false;
    for (const std::shared_ptr<Entry>& e : round) {
      if (e->removed || !e->pump()) continue;
      any = true;
      ++ran;
      {
        std::lock_guard<std::mutex> lock(r.mutex);
        r.lastRan = e->id;
      }
      if (Clock::now() >= end) return ran;
    }
    if (!any) return ran;
  }
}

bool BetweenFrames::WaitIdle(double timeoutSeconds) {
  MainThreadDispatcher& dispatcher = MainThreadDispatcher::Get();
  if (!Active()) return dispatcher.WaitIdle(timeoutSeconds);
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(timeoutSeconds));
  while (dispatcher.workInFlight() > 0) {
    const double left = std::chrono::duration<double>(end - Clock::now()).count();
    if (left <= 0) return false;
    // Work not due yet (a retry's delay) is waited for, as a worker thread would.
    if (RunDue(left) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace eng
