// Rasterises vector pictures on a worker thread, so a window keeps its frame rate while a zoom
// asks for sprites at new sizes.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

struct SDL_Surface;

namespace eng {

class TextureCache;

/// Jobs go in from the frame loop, finished surfaces come back to it through Collect, which
/// turns them into textures (textures belong to the renderer's thread). A key asked for again
/// while its job is waiting or running is not queued twice, and a job still waiting is
/// replaced by a newer one for the same source (the same picture at another size). Where threads
/// cannot be started (BetweenFrames::Active) the jobs run on the frame-loop thread between frames.
class RasterQueue {
 public:
  RasterQueue();
  ~RasterQueue();
  RasterQueue(const RasterQueue&) = delete;
  RasterQueue& operator=(const RasterQueue&) = delete;

  /// Queues the SVG `source` at `width` x `height` pixels under the texture key `key` (of the
  /// texture family `family`).
  void Request(const std::string& key, std::shared_ptr<const std::string> source, int width,
               int height, const std::string& family = {});
  /// True while a job for `key` is waiting, running or not yet collected.
  bool Pending(const std::string& key) const;
  /// Puts every finished picture into `cache`; returns how many.
  int Collect(TextureCache& cache);
  /// Waits until every queued job has finished (for tests and shutdown); releases a hold.
  void WaitIdle();
  /// While held, the worker starts no job, so a test can see a request still waiting however
  /// fast the worker would have been.
  void SetHeld(bool held);

 private:
  struct Job {
    std::string key;
    std::shared_ptr<const std::string> source;
    int width = 0;
    int height = 0;
    std::string family;
  };
  struct Done {
    std::string key;
    std::string family;
    SDL_Surface* surface = nullptr;
  };
  void Run();
  /// Rasterises JOB into a finished picture.
  static Done Make(Job job);
  /// Between frames: runs the first waiting job; false when none may run.
  bool RunOne();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Job> jobs_;
  std::vector<Done> done_;
  std::unordered_set<std::string> pending_;
  bool busy_ = false;
  bool stop_ = false;
  bool held_ = false;
  std::thread thread_;
  int pump_ = 0;  // the between-frames pump, when there is no thread
};

}  // namespace eng
