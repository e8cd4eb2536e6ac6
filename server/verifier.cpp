// The verifier pool: replays in long-lived game workers (or a process each), with limits and a
// network namespace where one can be made.
#include "server/verifier.h"

#include "server/replay_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>

extern char** environ;

namespace skybird::server {

namespace fs = std::filesystem;

namespace {

/// Whether a child can make FLAGS' namespaces here (root, or user namespaces allowed).
bool CanUnshare(int flags) {
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) _exit(unshare(flags) == 0 ? 0 : 1);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::string RecordedOn(const std::string& recording) {
  const nlohmann::json r = nlohmann::json::parse(recording, nullptr, false);
  return r.is_object() && r.contains("platform") && r["platform"] == "web" ? "web" : "desktop";
}

std::vector<std::string> CommandWords(const std::string& command, std::string& why) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while ((at = command.find_first_not_of(' ', at)) != std::string::npos) {
    const std::size_t end = std::min(command.find(' ', at), command.size());
    words.push_back(command.substr(at, end - at));
    at = end;
  }
  if (words.empty()) return words;
  // execve takes no search path: a bare program name is looked up here, once.
  if (words[0].find('/') == std::string::npos) {
    const char* path = std::getenv("PATH");
    std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::string found;
    for (std::size_t from = 0; from <= dirs.size() && found.empty();) {
      const std::size_t colon = std::min(dirs.find(':', from), dirs.size());
      const fs::path candidate = fs::path(dirs.substr(from, colon - from)) / words[0];
      if (colon > from && access(candidate.c_str(), X_OK) == 0) found = candidate.string();
      from = colon + 1;
    }
    if (found.empty()) {
      why = "'" + words[0] + "' is not on PATH";
      return {};
    }
    words[0] = found;
  } else if (access(words[0].c_str(), X_OK) != 0) {
    why = "'" + words[0] + "' is not a program";
    return {};
  }
  return words;
}

Verdict VerdictOf(const std::string& output, int exitCode, bool killed) {
  Verdict v;
  if (killed) {
    v.reason = "the replay went past its time limit";
    return v;
  }
  // The answer is the last line the replay printed.
  std::string line = output;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (const std::size_t nl = line.rfind('\n'); nl != std::string::npos) line = line.substr(nl + 1);
  const nlohmann::json answer = nlohmann::json::parse(line, nullptr, false);
  if (answer.is_discarded() || !answer.is_object() || !answer.contains("verified")) {
    v.reason = "the replay ended without an answer (exit status " + std::to_string(exitCode) + ")";
    return v;
  }
  const bool verified = answer.value("verified", false);
  v.heightKm = answer.contains("heightKm") && answer["heightKm"].is_number_integer()
                   ? answer["heightKm"].get<int>()
                   : 0;
  v.reason = answer.contains("reason") && answer["reason"].is_string()
                 ? answer["reason"].get<std::string>().substr(0, 300)
                 : "";
  // Exit 0 with "verified": the claim holds; 1 or 2: the recording does not prove it.
  if (verified && exitCode == 0)
    v.outcome = Verdict::Outcome::Accepted;
  else if (!verified && (exitCode == 1 || exitCode == 2))
    v.outcome = Verdict::Outcome::Rejected;
  else
    v.reason = "the replay's answer and exit status disagree";
  return v;
}

VerifierPool::VerifierPool(VerifierConfig config) : config_(std::move(config)) {
  std::error_code ec;
  fs::create_directories(config_.workRoot, ec);
  if (CanUnshare(CLONE_NEWNET)) {
    unshareFlags_ = CLONE_NEWNET;
    isolation_ = "network namespace";
  } else if (CanUnshare(CLONE_NEWUSER | CLONE_NEWNET)) {
    unshareFlags_ = CLONE_NEWUSER | CLONE_NEWNET;
    isolation_ = "user and network namespace";
  } else {
    isolation_ =
        "none: no network namespace can be made here (needs root or user namespaces), so "
        "replays run in the host's network; the game's replay opens no connection";
  }
  for (int i = 0; i < std::max(1, config_.workers); ++i) threads_.emplace_back([this] { Work(); });
}

VerifierPool::~VerifierPool() { Shutdown(); }

void VerifierPool::Shutdown() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  for (std::thread& t : threads_)
    if (t.joinable()) t.join();
}

void VerifierPool::Submit(std::string recording, std::function<void(const Verdict&)> done) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back({std::move(recording), std::move(done)});
  }
  wake_.notify_one();
}

std::size_t VerifierPool::load() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.size() + running_;
}

struct VerifierPool::Worker {
  std::string platform;
  fs::path dir;  // the worker's own folder: its log, and a folder for each job it runs
  ReplayWorker process;
  ~Worker() { Finish(); }
  void Finish() {
    process.Stop();
    std::error_code e;
    if (!dir.empty()) fs::remove_all(dir, e);
    dir.clear();
  }
};

void VerifierPool::Work() {
  std::vector<std::unique_ptr<Worker>> workers;  // this thread's, one per platform
  while (true) {
    Job job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, with nothing left to do
      job = std::move(queue_.front());
      queue_.pop_front();
      ++running_;
    }
    Verdict v;
    try {
      // Each build's recordings in this thread's worker of that build (the browser's: its Node
      // build, which answers the same lines); RunOnce tells why a browser recording cannot be
      // judged where no Node build is configured.
      const std::string platform = RecordedOn(job.recording);
      const bool canRun = platform == "desktop" || !config_.webCommand.empty();
      v = config_.persistent && canRun ? RunInWorker(workers, platform, job.recording)
                                       : RunOnce(job.recording);
    } catch (const std::exception& e) {
      v.reason = std::string("the replay could not run: ") + e.what();
    }
    job.done(v);
    std::lock_guard<std::mutex> lock(mutex_);
    --running_;
  }
}

std::vector<std::string> WorkerCommand(const VerifierConfig& config, const std::string& platform,
                                       const std::string& dataDir, const std::string& logFile) {
  const bool web = platform == "web";
  std::vector<std::string> args = web ? config.webCommand : std::vector{config.binary};
  for (const std::string& a : {std::string("--verify-worker"), std::string("--data-dir"), dataDir,
                               std::string("--log"), logFile})
    args.push_back(a);
  const std::string& content =
      web && !config.webContentDir.empty() ? config.webContentDir : config.contentDir;
  if (!content.empty()) {
    args.push_back("--content");
    args.push_back(content);
  }
  return args;
}

std::vector<std::string> VerifierPool::Environment(const std::string& dir) const {
  // A small environment of its own: its folder as home, and the sanitizers' settings of an
  // instrumented build.
  std::vector<std::string> env = {"HOME=" + dir, "TMPDIR=" + dir, "XDG_DATA_HOME=" + dir,
                                  "MALLOC_ARENA_MAX=2"};
  bool soundCache = false;
  for (char** e = environ; *e; ++e)
    for (const char* keep : {"ASAN_OPTIONS=", "UBSAN_OPTIONS=", "LSAN_OPTIONS=", "TSAN_OPTIONS=",
                             "SKYBIRD_SOUND_CACHE=", "LD_LIBRARY_PATH="})
      if (std::strncmp(*e, keep, std::strlen(keep)) == 0) {
        env.push_back(*e);
        soundCache = soundCache || std::strncmp(keep, "SKYBIRD_SOUND_", 14) == 0;
      }
  // The game's rendered sounds (made from its own content, never from a recording) are kept
  // for every replay: rendering them again was most of a replay's CPU time.
  if (!soundCache)
    env.push_back("SKYBIRD_SOUND_CACHE=" + (fs::path(config_.workRoot) / "sound-cache").string());
  return env;
}

namespace {

/// A new folder under ROOT named STEM-XXXXXX.
fs::path NewFolder(const std::string& root, const char* stem) {
  std::string pattern = (fs::path(root) / (std::string(stem) + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("no fresh folder in " + root);
  return pattern;
}

}  // namespace

Verdict VerifierPool::RunInWorker(std::vector<std::unique_ptr<Worker>>& workers,
                                  const std::string& platform, const std::string& recording) {
  // The worker reads one recording a line. What the server stores is one line already; any
  // other text is made one: valid JSON written out again, and anything else with each line
  // break made a control character, which leaves it the invalid JSON it was.
  const nlohmann::json doc = nlohmann::json::parse(recording, nullptr, false);
  std::string line = recording;
  if (line.find_first_of("\r\n") != std::string::npos) {
    if (!doc.is_discarded())
      line = doc.dump();
    else
      for (char& c : line)
        if (c == '\n' || c == '\r') c = '\x1f';
  }

  Worker* w = nullptr;
  for (auto& candidate : workers)
    if (candidate->platform == platform) w = candidate.get();
  if (!w) {
    workers.push_back(std::make_unique<Worker>());
    w = workers.back().get();
    w->platform = platform;
  }
  if (!w->process.running() || w->process.jobs() >= config_.jobsPerWorker) {
    w->Finish();
    w->dir = NewFolder(config_.workRoot, "worker");
    ReplaySpawn spawn;
    spawn.argv = WorkerCommand(config_, platform, (w->dir / "jobs").string(),
                               (w->dir / "replay.log").string());
    spawn.env = Environment(w->dir.string());
    spawn.dir = w->dir.string();
    spawn.unshareFlags = unshareFlags_;
    // The budget is measured for each job; this backs it up for the worker's whole life.
    spawn.cpuSeconds = static_cast<long>(config_.cpuSeconds) * (config_.jobsPerWorker + 1);
    spawn.memoryMb = platform == "web" ? config_.webMemoryMb : config_.memoryMb;
    spawn.fileMb = config_.fileMb;
    if (!w->process.Start(spawn)) throw std::runtime_error("cannot start a replay worker");
    ++workersStarted_;
  }
  const ReplayWorker::Reply reply =
      w->process.Ask(line, config_.wallSeconds, config_.cpuSeconds);
  if (!reply.answered) {
    w->Finish();  // started anew for the next job
    if (reply.overLimit) return VerdictOf("", -1, /*killed=*/true);
    if (reply.signal) {
      Verdict v;
      v.reason = "the replay stopped on signal " + std::to_string(reply.signal);
      return v;
    }
    return VerdictOf("", reply.exitCode, false);
  }
  const nlohmann::json answer = nlohmann::json::parse(reply.line, nullptr, false);
  const int exitCode = answer.is_object() && answer.contains("exitCode") &&
                               answer["exitCode"].is_number_integer()
                           ? answer["exitCode"].get<int>()
                           : -1;
  if (exitCode < 0) w->Finish();  // a worker that does not keep to the protocol is not trusted
  return VerdictOf(reply.line, exitCode, false);
}

Verdict VerifierPool::RunOnce(const std::string& recording) {
  // A browser build's recording replays only on the browser build's own code (under Node).
  const bool web = RecordedOn(recording) == "web";
  if (web && config_.webCommand.empty()) {
    Verdict v;
    v.reason =
        "it was recorded in the browser, and this server has no verifier for the browser "
        "build (--web-verifier)";
    return v;
  }
  // A fresh folder: the recording, the replay's profile and its log, removed afterwards.
  const fs::path dir = NewFolder(config_.workRoot, "job");
  struct Remove {
    fs::path dir;
    ~Remove() {
      std::error_code e;
      fs::remove_all(dir, e);
    }
  } remove{dir};
  const std::string file = (dir / "attempt.json").string();
  {
    std::ofstream out(file, std::ios::binary);
    out << recording;
    if (!out) throw std::runtime_error("cannot write the recording into its job folder");
  }
  ReplaySpawn spawn;
  spawn.argv = web ? config_.webCommand : std::vector{config_.binary};
  for (const std::string& a : {std::string("--verify-attempt"), file, std::string("--data-dir"),
                               (dir / "data").string(), std::string("--log"),
                               (dir / "replay.log").string()})
    spawn.argv.push_back(a);
  const std::string& content =
      web && !config_.webContentDir.empty() ? config_.webContentDir : config_.contentDir;
  if (!content.empty()) {
    spawn.argv.push_back("--content");
    spawn.argv.push_back(content);
  }
  spawn.env = Environment(dir.string());
  spawn.dir = dir.string();
  spawn.unshareFlags = unshareFlags_;
  spawn.cpuSeconds = config_.cpuSeconds;
  spawn.memoryMb = web ? config_.webMemoryMb : config_.memoryMb;
  spawn.fileMb = config_.fileMb;

  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for the replay");
  const pid_t pid = StartReplay(spawn, -1, out[1]);
  close(out[1]);
  if (pid < 0) {
    close(out[0]);
    throw std::runtime_error("cannot start a replay process");
  }
  std::string output;
  bool killed = false;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(config_.wallSeconds);
  char buf[4096];
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) {
      kill(-pid, SIGKILL);
      kill(pid, SIGKILL);
      killed = true;
      break;
    }
    pollfd p{out[0], POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    const ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    if (output.size() < 65536) output.append(buf, static_cast<std::size_t>(n));
  }
  close(out[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  const bool signalled = WIFSIGNALED(status);
  if (signalled && WTERMSIG(status) == SIGXCPU) killed = true;
  if (!killed && signalled) {
    Verdict v;
    v.reason = "the replay stopped on signal " + std::to_string(WTERMSIG(status));
    return v;
  }
  return VerdictOf(output, WIFEXITED(status) ? WEXITSTATUS(status) : -1, killed);
}

}  // namespace skybird::server
