// The verifier pool over the real game: long-lived workers give every verdict a process per
// replay gives, across their restarts, and a replay past its limits or a worker that dies costs
// that job alone.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <vector>

#include "server/verifier.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using skybird::server::Verdict;
using skybird::server::VerifierConfig;
using skybird::server::VerifierPool;

// Runs the verifier pool against the real game binary and compares the verdicts it hands back. The
// suite first has the game's bot record one attempt, and the tests submit that recording or
// altered copies of it. Run sends a batch to a pool and blocks until a verdict has come back for
// each entry, so tests can read results by position. Each pool works in a folder of its own below
// one directory for this process, which is removed when the suite ends.
class VerifierPoolTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id keeps test runs going on at the same time apart. Ids are reused, so whatever
    // an earlier run left under the same name is cleared first.
    dir_ = fs::temp_directory_path() / ("skybird_pool_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const fs::path out = dir_ / "attempt.json";
    const std::string cmd = std::string("timeout 120 ") + SKYBIRD_BINARY +
                            " --headless --scene Level1 --seed 97 --bot --record-attempt '" +
                            out.string() + "' --data-dir '" + (dir_ / "rec").string() +
                            "' --log '" + (dir_ / "rec.log").string() + "'";
    // A game that hangs is ended by timeout after 120 s with a nonzero status, so it fails here
    // just like a recording that went wrong.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    attempt_ = Json::parse(text.str());
    // A replay that runs for many seconds: the same attempt, its end put off a million frames.
    long_ = attempt_;
    long_["steps"].back()["frame"] = 1'000'000;
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  static VerifierConfig Config(const std::string& name) {
    VerifierConfig c;
    c.binary = SKYBIRD_BINARY;
    c.contentDir = SKYBIRD_TEST_CONTENT_DIR;
    // A folder per pool, so that a test looking for leftovers sees those of its own pool.
    c.workRoot = (dir_ / name).string();
#ifdef SKYBIRD_SANITIZED
    c.memoryMb = 0;  // the sanitizers reserve far more than a replay's limit
    c.cpuSeconds = 120;
    c.wallSeconds = 180;
#endif
    return c;
  }

  /// The verdicts of RECORDINGS, submitted all at once.
  static std::vector<Verdict> Run(VerifierPool& pool, const std::vector<std::string>& recordings) {
    // Sized up front, so each callback writes to its own place and verdicts may arrive in any
    // order without moving the others.
    std::vector<Verdict> verdicts(recordings.size());
    std::mutex m;
    std::condition_variable cv;
    std::size_t done = 0;
    for (std::size_t i = 0; i < recordings.size(); ++i)
      pool.Submit(recordings[i], [&, i](const Verdict& v) {
        // Callbacks may come from the pool's threads. Notifying with the lock still held means Run
        // cannot see the last count, return and destroy the condition variable while it is in use.
        std::lock_guard<std::mutex> lock(m);
        verdicts[i] = v;
        ++done;
        cv.notify_all();
      });
    std::unique_lock<std::mutex> lock(m);
    // The callbacks hold references to the locals above, so Run may not return before the last one
    // has been called. The pool must therefore answer every job, failed ones included.
    cv.wait(lock, [&] { return done == recordings.size(); });
    return verdicts;
  }

  static fs::path dir_;
  static Json attempt_, long_;
};

fs::path VerifierPoolTest::dir_;
Json VerifierPoolTest::attempt_, VerifierPoolTest::long_;

// The one-shot pool sets the standard and the long-lived pool must match it in outcome, height and
// reason. The batch mixes a good attempt, a height claimed 1 too high, a bird index of 7, broken
// text, text over several lines and a web recording, so a bad job can be followed by a good one in
// the same worker.
TEST_F(VerifierPoolTest, LongLivedWorkersGiveEveryVerdictAProcessPerReplayGives) {
  Json more = attempt_;
  more["claimedHeightKm"] = attempt_["claimedHeightKm"].get<int>() + 1;
  Json noBird = attempt_;
  noBird["bird"] = 7;
  Json web = attempt_;
  web["platform"] = "web";
  const std::vector<std::string> recordings = {
      attempt_.dump(), more.dump(),
      noBird.dump(),   "{not json",
      // Stored text on several lines is still one recording.
      attempt_.dump(1), "{\"format\": 1,\n\"scene\": \"Level1\n\"}",
      web.dump(),      attempt_.dump()};
  VerifierConfig oneShot = Config("one-shot");
  oneShot.persistent = false;
  VerifierPool once(oneShot);
  const std::vector<Verdict> expected = Run(once, recordings);
  // Checked before any comparison, since two pools that both refused everything would also agree
  // with each other.
  ASSERT_EQ(expected[0].outcome, Verdict::Outcome::Accepted) << expected[0].reason;
  EXPECT_EQ(expected[0].heightKm, attempt_["claimedHeightKm"]);
  EXPECT_EQ(expected[1].outcome, Verdict::Outcome::Rejected);
  EXPECT_EQ(expected[2].outcome, Verdict::Outcome::Rejected);
  EXPECT_EQ(expected[3].outcome, Verdict::Outcome::Rejected);
  EXPECT_EQ(expected[5].outcome, Verdict::Outcome::Rejected);

  VerifierConfig workers = Config("workers");
  workers.workers = 2;
  workers.jobsPerWorker = 2;  // started anew after every second replay
  VerifierPool pool(workers);
  // The second round sends the same batch to a pool whose workers have already served jobs and
  // been replaced, so anything carried over from earlier replays would show as a different
  // verdict.
  for (int round = 0; round < 2; ++round) {
    const std::vector<Verdict> got = Run(pool, recordings);
    for (std::size_t i = 0; i < recordings.size(); ++i) {
      SCOPED_TRACE(recordings[i].substr(0, 60));
      EXPECT_EQ(got[i].outcome, expected[i].outcome) << got[i].reason;
      EXPECT_EQ(got[i].heightKm, expected[i].heightKm);
      EXPECT_EQ(got[i].reason, expected[i].reason);
    }
  }
  // Sixteen replays, at most two a worker, in desktop and web workers of two threads.
  EXPECT_GE(pool.workersStarted(), 8u);
  // Called here and not left to the destructor, which would run only after the folder had been
  // looked at.
  pool.Shutdown();
  // Every worker's folder went with it.
  EXPECT_TRUE(fs::is_empty(workers.workRoot)) << workers.workRoot;
}

// Each row sets one limit to 1 s and the other to 600 s, so it is clear which one ended the long
// replay; both give the same reason. The lone worker serves the first two jobs and is killed in
// the second, and its replacement serves the third, which makes two workers started.
TEST_F(VerifierPoolTest, AReplayPastItsTimeOrCpuIsKilledAndTheNextGetsANewWorker) {
  struct Row {
    const char* what;
    int wallSeconds;
    int cpuSeconds;
  };
  for (const Row& row : {Row{"wall time", 1, 600}, Row{"CPU time", 600, 1}}) {
    SCOPED_TRACE(row.what);
    VerifierConfig c = Config(std::string("limit-") + row.what);
    c.workers = 1;
    c.wallSeconds = row.wallSeconds;
    c.cpuSeconds = row.cpuSeconds;
    VerifierPool pool(c);
    const std::vector<Verdict> got = Run(pool, {attempt_.dump(), long_.dump(), attempt_.dump()});
    EXPECT_EQ(got[1].outcome, Verdict::Outcome::Failed);
    EXPECT_EQ(got[1].reason, "the replay went past its time limit");
#ifndef SKYBIRD_SANITIZED  // where a whole attempt may take longer than the limit here
    EXPECT_EQ(got[0].outcome, Verdict::Outcome::Accepted) << got[0].reason;
    EXPECT_EQ(got[2].outcome, Verdict::Outcome::Accepted) << got[2].reason;
    EXPECT_EQ(pool.workersStarted(), 2u);
#endif
  }
}

/// The worker processes this process started (their command names the worker flag).
std::vector<pid_t> Workers() {
  std::vector<pid_t> found;
  for (const auto& e : fs::directory_iterator("/proc")) {
    const std::string name = e.path().filename().string();
    // Processes are the entries of /proc named by digits alone; the rest of the folder is skipped.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(e.path() / "stat");
    std::string line;
    // A process may end between being listed and being read, and is then passed over.
    if (!std::getline(stat, line)) continue;
    // The command name stands in parentheses and may itself hold spaces or brackets, so reading
    // starts after the last one. From "12 (a b) S 7" that leaves "S 7": the state, then the
    // parent's id.
    std::istringstream rest(line.substr(line.rfind(')') + 1));
    std::string state;
    pid_t parent = 0;
    rest >> state >> parent;
    std::ifstream cmd(e.path() / "cmdline");
    std::string args((std::istreambuf_iterator<char>(cmd)), std::istreambuf_iterator<char>());
    // Asking for this process as parent keeps out the workers of other test runs on the same
    // machine.
    if (parent == getpid() && args.find("--verify-worker") != std::string::npos)
      found.push_back(std::stoi(name));
  }
  return found;
}

TEST_F(VerifierPoolTest, AWorkerThatDiesMidJobFailsThatJobAloneAndIsStartedAgain) {
  VerifierConfig c = Config("killed");
  c.workers = 1;
  VerifierPool pool(c);
  std::mutex m;
  std::condition_variable cv;
  bool have = false;
  Verdict killed;
  // The long recording keeps the worker busy, so the job is still unfinished when the signal
  // arrives.
  pool.Submit(long_.dump(), [&](const Verdict& v) {
    std::lock_guard<std::mutex> lock(m);
    killed = v;
    have = true;
    cv.notify_all();
  });
  std::vector<pid_t> running;
  // Looks every 20 ms, up to 500 times, which gives the worker about ten seconds to appear.
  for (int i = 0; i < 500 && running.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    running = Workers();
  }
  ASSERT_EQ(running.size(), 1u);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // into the replay
  // SIGKILL cannot be caught, so the worker has no chance to report anything itself; the pool has
  // to notice the death and word the verdict, with 9 as the signal's number.
  kill(running[0], SIGKILL);
  {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return have; });
  }
  EXPECT_EQ(killed.outcome, Verdict::Outcome::Failed);
  EXPECT_EQ(killed.reason, "the replay stopped on signal 9");
  // The same pool must still take work: one worker was killed and one started in its place, hence
  // the count of two.
  const std::vector<Verdict> after = Run(pool, {attempt_.dump()});
  EXPECT_EQ(after[0].outcome, Verdict::Outcome::Accepted) << after[0].reason;
  EXPECT_EQ(pool.workersStarted(), 2u);
}

}  // namespace
