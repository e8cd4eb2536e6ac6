// Worker thread for vector rasterisation.
#include "engine/render/raster_queue.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "engine/core/between_frames.h"
#include "engine/render/smooth_picture.h"
#include "engine/render/sprite.h"
#include "engine/render/texture_cache.h"

namespace eng {

// Turns SVG sources into surfaces away from the drawing code, on a worker thread or as a pump
// between frames. Request adds to jobs_, Run or RunOne takes the front job through Make into
// done_, and Collect hands the results to the texture cache. One mutex guards these lists and the
// flags, and a key stays in pending_ from Request until Collect.
RasterQueue::RasterQueue() {
  if (BetweenFrames::Active())
    pump_ = BetweenFrames::Add([this] { return RunOne(); });
  else
    thread_ = std::thread([this] { Run(); });
}

RasterQueue::~RasterQueue() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    jobs_.clear();
  }
  // A job already running still adds its surface to done_, so the join must come before the
  // surfaces are freed.
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  if (pump_) BetweenFrames::Remove(pump_);
  for (Done& d : done_) SDL_FreeSurface(d.surface);
}

void RasterQueue::Request(const std::string& key, std::shared_ptr<const std::string> source,
                          int width, int height, const std::string& family) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!pending_.insert(key).second) return;
    // A waiting job for the same picture at another size is out of date: a zoom passes through
    // many sizes in a few frames, and only the newest is still wanted.
    auto stale =
        std::find_if(jobs_.begin(), jobs_.end(), [&](const Job& j) { return j.source == source; });
    if (stale != jobs_.end()) {
      // Forget the replaced key, or Request would refuse that size from then on. The new job keeps
      // the old one's place in the queue.
      pending_.erase(stale->key);
      *stale = {key, std::move(source), width, height, family};
    } else {
      jobs_.push_back({key, std::move(source), width, height, family});
    }
  }
  wake_.notify_one();
}

bool RasterQueue::Pending(const std::string& key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return pending_.count(key) != 0;
}

void RasterQueue::SetHeld(bool held) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = held;
  }
  wake_.notify_all();
}

int RasterQueue::Collect(TextureCache& cache) {
  std::vector<Done> done;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    done.swap(done_);
    for (const Done& d : done) pending_.erase(d.key);
  }
  // The lock is released by now, so making textures does not hold up the worker.
  for (Done& d : done) {
    // A failed job leaves no texture; the next draw of that size asks for it again.
    if (d.surface) cache.Put(d.key, d.surface, d.family);
    SDL_FreeSurface(d.surface);
  }
  return static_cast<int>(done.size());
}

void RasterQueue::WaitIdle() {
  std::unique_lock<std::mutex> lock(mutex_);
  held_ = false;  // waiting for jobs that may not start would never end
  wake_.notify_all();
  if (pump_) {
    // RunOne locks the mutex itself, and locking it twice on one thread would deadlock.
    lock.unlock();
    while (RunOne()) {
    }
    return;
  }
  idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void RasterQueue::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stop_ || (!jobs_.empty() && !held_); });
    if (stop_) break;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    // Set under the same lock as the pop, so WaitIdle cannot find the queue empty and take the
    // running job for finished.
    busy_ = true;
    lock.unlock();
    Done done = Make(std::move(job));
    lock.lock();
    busy_ = false;
    done_.push_back(std::move(done));
    if (jobs_.empty()) idle_.notify_all();
  }
  busy_ = false;
  idle_.notify_all();
}

// Touches no member, so both callers run it unlocked and Request never waits for a rasterisation.
// The surface then belongs to the returned Done.
RasterQueue::Done RasterQueue::Make(Job job) {
  SDL_Surface* s = Sprite::RasteriseSvg(*job.source, job.width, job.height);
  if (SDL_Surface* small = ShrinkSmoothPicture(s)) {
    SDL_FreeSurface(s);
    s = small;
  }
  return {std::move(job.key), std::move(job.family), s};
}

bool RasterQueue::RunOne() {
  Job job;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stop_ || held_ || jobs_.empty()) return false;
    job = std::move(jobs_.front());
    jobs_.pop_front();
    busy_ = true;
  }
  Done done = Make(std::move(job));
  std::lock_guard<std::mutex> lock(mutex_);
  busy_ = false;
  done_.push_back(std::move(done));
  return true;
}

}  // namespace eng
