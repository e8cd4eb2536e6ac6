// Replays of attempt recordings in worker processes with bounded time, memory and files, no
// network, and a fresh data folder each.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace skybird::server {

struct VerifierConfig {
  std::string binary;      ///< the game (skybird), run as `--verify-worker` (or `--verify-attempt`)
  std::string contentDir;  ///< its content folder ("" for the one it was built with)
  std::string workRoot;    ///< where each worker (and each job in it) gets a fresh folder
  int workers = 2;         ///< replays at once
  int cpuSeconds = 20;     ///< CPU time of one replay (in a worker: measured across the job)
  int wallSeconds = 30;    ///< a replay is killed after this long
  int memoryMb = 512;      ///< RLIMIT_DATA of a replay process (0: none, for sanitizer builds)
  int fileMb = 16;         ///< RLIMIT_FSIZE: the largest file a replay may write
  /// Long-lived worker processes, each replaying one recording after another; false: a process
  /// of its own for every replay (`--verify-attempt FILE`).
  bool persistent = true;
  int jobsPerWorker = 200;  ///< a worker is started anew after this many replays
  /// The command that replays recordings made in the browser ("platform": "web"): the game's
  /// Node build, e.g. {"node", ".../skybird-verify.js"}. The desktop binary cannot: the two
  /// builds' maths libraries round sines, arc tangents and powers differently, and a replay
  /// drifts from the attempt. Empty: such recordings are not judged here (Failed, with why).
  std::vector<std::string> webCommand;
  std::string webContentDir;  ///< its content folder ("" for contentDir)
  /// RLIMIT_DATA of a browser replay: Node's own heap and code space come on top of the game's.
  int webMemoryMb = 768;
};

struct Verdict {
  enum class Outcome { Accepted, Rejected, Failed } outcome = Outcome::Failed;
  int heightKm = 0;
  std::string reason;
};

class VerifierPool {
 public:
  explicit VerifierPool(VerifierConfig config);
  ~VerifierPool();
  VerifierPool(const VerifierPool&) = delete;
  VerifierPool& operator=(const VerifierPool&) = delete;

  /// Queues a replay of RECORDING (JSON text); DONE is called on a worker thread with the
  /// verdict. Failed means the replay could not be judged (no verdict on the recording: the
  /// worker was killed by a limit, or could not start).
  void Submit(std::string recording, std::function<void(const Verdict&)> done);
  /// Waits for the replays running now and drops those still queued (their submissions stay
  /// pending, and a later sweep replays them). Called before whatever the verdicts go to is
  /// gone; also by the destructor.
  void Shutdown();
  /// How replays are kept off the network: "network namespace" or the fallback's words.
  const std::string& isolation() const { return isolation_; }
  /// Replays waiting or running.
  std::size_t load() const;
  /// Worker processes started so far (long-lived workers: the first of each thread, and one
  /// after each restart).
  std::size_t workersStarted() const { return workersStarted_; }

 private:
  struct Job {
    std::string recording;
    std::function<void(const Verdict&)> done;
  };
  /// The game process of one platform's recordings in one pool thread.
  struct Worker;
  void Work();
  /// A replay in a process of its own.
  Verdict RunOnce(const std::string& recording);
  /// A replay in one of this thread's long-lived workers (started when there is none).
  Verdict RunInWorker(std::vector<std::unique_ptr<Worker>>& workers, const std::string& platform,
                      const std::string& recording);
  /// The environment of a replay process whose folder is DIR.
  std::vector<std::string> Environment(const std::string& dir) const;

  VerifierConfig config_;
  std::string isolation_;
  int unshareFlags_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> queue_;
  std::size_t running_ = 0;
  bool stopping_ = false;
  std::atomic<std::size_t> workersStarted_{0};
  std::vector<std::thread> threads_;
};

/// "web" for a recording made in the browser build, else "desktop" (also when it says nothing).
std::string RecordedOn(const std::string& recording);

/// The words of COMMAND (split at spaces; no quoting), its first one found on PATH when it
/// names no folder; empty when COMMAND is empty or that program is not there (WHY says so).
std::vector<std::string> CommandWords(const std::string& command, std::string& why);

/// The verdict of a replay's answer line (its JSON) and exit status.
Verdict VerdictOf(const std::string& output, int exitCode, bool killed);
/// The game's command for a worker replaying recordings of PLATFORM ("desktop" or "web").
std::vector<std::string> WorkerCommand(const VerifierConfig& config, const std::string& platform,
                                       const std::string& dataDir, const std::string& logFile);

}  // namespace skybird::server
