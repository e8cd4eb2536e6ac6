// Fork, limits, a namespace of its own and exec; the worker's line protocol over a socket.
#include "server/replay_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace skybird::server {

namespace {

void Limit(int resource, rlim_t soft, rlim_t hard) {
  const rlimit r{soft, hard};
  setrlimit(resource, &r);
}

/// Longest answer line taken: an answer is a few hundred bytes.
constexpr std::size_t kMaxAnswer = 65536;

}  // namespace

pid_t StartReplay(const ReplaySpawn& spawn, int in, int out) {
  std::vector<std::string> args = spawn.argv, env = spawn.env;
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // Only calls that are safe between fork and exec.
  setpgid(0, 0);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(124);  // the verifier went before the line above
  if (spawn.unshareFlags && unshare(spawn.unshareFlags) != 0) _exit(125);
  if (spawn.cpuSeconds > 0) {
    // Past the soft limit SIGXCPU comes, which a replay takes as the end; the hard one backs it.
    const rlim_t cpu = static_cast<rlim_t>(spawn.cpuSeconds);
    Limit(RLIMIT_CPU, cpu, cpu + 5);
  }
  // The data limit counts what a replay writes to (heap, stacks), not the address space its
  // threads reserve and never touch, which is many times its size.
  if (spawn.memoryMb > 0) {
    const rlim_t data = static_cast<rlim_t>(spawn.memoryMb) << 20;
    Limit(RLIMIT_DATA, data, data);
  }
  const rlim_t file = static_cast<rlim_t>(spawn.fileMb) << 20;
  Limit(RLIMIT_FSIZE, file, file);
  Limit(RLIMIT_NOFILE, 256, 256);
  Limit(RLIMIT_CORE, 0, 0);
  const int devnull = open("/dev/null", O_RDWR);
  dup2(in >= 0 ? in : devnull, 0);
  dup2(out >= 0 ? out : devnull, 1);
  dup2(devnull, 2);
  if (chdir(spawn.dir.c_str()) != 0) _exit(126);
  execve(argv[0], argv.data(), envp.data());
  _exit(127);
}

double CpuSecondsOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(in, text)) return -1;
  // After the name in parentheses (which may hold anything): state is field 3, and utime and
  // stime are fields 14 and 15.
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(text.substr(close + 1));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

bool ReplayWorker::Start(const ReplaySpawn& spawn) {
  Stop();
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return false;
  const pid_t pid = StartReplay(spawn, fds[1], fds[1]);
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return false;
  }
  pid_ = pid;
  fd_ = fds[0];
  buffered_.clear();
  jobs_ = 0;
  return true;
}

ReplayWorker::Reply ReplayWorker::Ask(const std::string& recording, double wallSeconds,
                                      double cpuSeconds) {
  Reply reply;
  const double cpuBefore = CpuSecondsOf(pid_);
  // The answer may be waiting already only if a line was left over, which the protocol never
  // does: whatever is buffered belongs to no job.
  buffered_.clear();
  std::string line = recording;
  line.push_back('\n');
  bool broken = false;
  for (std::size_t sent = 0; sent < line.size() && !broken;) {
    const ssize_t n = send(fd_, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) broken = true;  // the worker is gone; its status says why
    else sent += static_cast<std::size_t>(n);
  }
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<long long>(wallSeconds * 1000));
  char buf[4096];
  while (!broken) {
    if (const std::size_t nl = buffered_.find('\n'); nl != std::string::npos) {
      reply.answered = true;
      reply.line = buffered_.substr(0, nl);
      buffered_.erase(0, nl + 1);
      ++jobs_;
      return reply;
    }
    const double cpu = CpuSecondsOf(pid_);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0 || (cpu >= 0 && cpuBefore >= 0 && cpu - cpuBefore > cpuSeconds)) {
      reply.overLimit = true;
      Kill();
      return reply;
    }
    // Looked at every 50 ms at least, so a replay over its CPU budget goes soon after.
    pollfd p{fd_, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(std::min<long long>(left, 50)));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    const ssize_t n = recv(fd_, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    buffered_.append(buf, static_cast<std::size_t>(n));
    if (buffered_.size() > kMaxAnswer) break;  // no answer is this long: something is wrong
  }
  // No answer: the worker ended (a crash, a limit's signal) or cannot be understood.
  const int status = Kill();
  if (WIFSIGNALED(status)) {
    reply.signal = WTERMSIG(status);
    // SIGXCPU is the backstop of the CPU budget.
    reply.overLimit = reply.signal == SIGXCPU;
  } else if (WIFEXITED(status)) {
    reply.exitCode = WEXITSTATUS(status);
  }
  return reply;
}

void ReplayWorker::Stop() {
  if (pid_ <= 0) return;
  shutdown(fd_, SHUT_WR);  // end of its input: it leaves after the job it is on
  if (Reap(2.0) < 0) Kill();
}

int ReplayWorker::Kill() {
  if (pid_ <= 0) return 0;
  kill(-pid_, SIGKILL);
  kill(pid_, SIGKILL);
  return Reap(-1);
}

int ReplayWorker::Reap(double waitSeconds) {
  int status = 0;
  const auto until = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(static_cast<long long>(waitSeconds * 1000));
  while (true) {
    const pid_t got = waitpid(pid_, &status, waitSeconds < 0 ? 0 : WNOHANG);
    if (got == pid_) break;
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;  // not ours to wait for any more
    if (std::chrono::steady_clock::now() >= until) return -1;
    usleep(10000);
  }
  close(fd_);
  fd_ = -1;
  pid_ = -1;
  return status;
}

}  // namespace skybird::server
