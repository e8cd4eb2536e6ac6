// The game's replay processes: started with limits, no network and a folder of their own, and
// the long-lived ones asked one recording at a time.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace skybird::server {

/// How a replay process is started.
struct ReplaySpawn {
  std::vector<std::string> argv;  ///< the game and its flags
  std::vector<std::string> env;   ///< its whole environment
  std::string dir;                ///< its working folder
  int unshareFlags = 0;           ///< namespaces of its own (CLONE_NEWNET...)
  long cpuSeconds = 0;            ///< RLIMIT_CPU (0: none)
  int memoryMb = 0;               ///< RLIMIT_DATA (0: none)
  int fileMb = 16;                ///< RLIMIT_FSIZE
};

/// Forks and execs SPAWN with IN and OUT as its standard input and output (-1: /dev/null, as
/// standard error is). The child leads a process group of its own, and is killed should the thread
/// that started it end first (a verifier killed outright leaves no replay behind). -1 when no
/// process could be made.
pid_t StartReplay(const ReplaySpawn& spawn, int in, int out);

/// CPU seconds (user and system, every thread) PID has used so far; a negative number when it
/// cannot be read (the process is gone).
double CpuSecondsOf(pid_t pid);

/// A game process started with --verify-worker: one recording a line in, one answer a line out.
class ReplayWorker {
 public:
  /// What came of one recording.
  struct Reply {
    bool answered = false;  ///< LINE is the worker's answer
    std::string line;
    bool overLimit = false;  ///< killed for going past its wall time or CPU budget
    int exitCode = -1;       ///< when the worker ended without an answer: its exit status,
    int signal = 0;          ///< or the signal that ended it
  };

  ReplayWorker() = default;
  ~ReplayWorker() { Stop(); }
  ReplayWorker(const ReplayWorker&) = delete;
  ReplayWorker& operator=(const ReplayWorker&) = delete;

  /// Starts the process; false when it could not be started.
  bool Start(const ReplaySpawn& spawn);
  bool running() const { return pid_ > 0; }
  /// Recordings answered since the start.
  int jobs() const { return jobs_; }

  /// Sends RECORDING (one line of JSON) and waits for its answer, at most WALL_SECONDS of real
  /// time and CPU_SECONDS of the worker's CPU time; past either the worker is killed. Any reply
  /// but an answer leaves the worker stopped.
  Reply Ask(const std::string& recording, double wallSeconds, double cpuSeconds);
  /// Ends the worker: its input is closed so it leaves on its own, then it is killed if it has
  /// not within a moment; reaped either way.
  void Stop();

 private:
  /// Kills the worker's process group and reaps it; the status it ended with.
  int Kill();
  /// Waits up to WAIT_SECONDS (for ever when negative) for the worker to end and reaps it: its
  /// status, or -1 while it still runs.
  int Reap(double waitSeconds);

  pid_t pid_ = -1;
  int fd_ = -1;  // our end of the socket that is the worker's standard input and output
  std::string buffered_;
  int jobs_ = 0;
};

}  // namespace skybird::server
