// The services' serial worker runs its jobs on a thread, or, where there are no threads (the
// browser), on the frame-loop thread between frames: the same order, the same "not before"
// delays, the same answers through the dispatcher, and Stop finishing what was queued.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/between_frames.h"
#include "engine/core/dispatcher.h"
#include "engine/core/log.h"
#include "platform/common/serial_worker.h"

using namespace std::chrono_literals;
using skybird::platform::SerialWorker;

namespace {

using Clock = SerialWorker::Clock;

enum class Mode { Thread, BetweenFrames };

// A worker made the given way; the pumping runs the between-frames one as a frame loop would.
class WorkerModes : public ::testing::TestWithParam<Mode> {
 protected:
  void SetUp() override {
    eng::MainThreadDispatcher::Get().Drain();
    eng::BetweenFrames::SetActive(GetParam() == Mode::BetweenFrames);
    worker = std::make_unique<SerialWorker>("test");
    eng::BetweenFrames::SetActive(false);
  }
  void TearDown() override {
    worker.reset();
    eng::MainThreadDispatcher::Get().Drain();
  }
  // Lets the worker go on until every job posted so far has run.
  void Settle() { worker->WaitIdle(); }
  std::unique_ptr<SerialWorker> worker;
};

TEST_P(WorkerModes, JobsRunInOrderAndADelayedOneHoldsBackThoseBehindIt) {
  std::vector<std::string> ran;
  const auto start = Clock::now();
  Clock::time_point delayedRanAt{};
  worker->Post([&] { ran.push_back("first"); });
  worker->Post(
      [&] {
        delayedRanAt = Clock::now();
        ran.push_back("delayed");
      },
      start + 80ms);
  worker->Post([&] { ran.push_back("last"); });
  Settle();
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "delayed", "last"}));
  EXPECT_GE(delayedRanAt - start, 80ms);
}

TEST_P(WorkerModes, StopCutsDelaysShortAndRunsWhatWasQueued) {
  int ran = 0;
  worker->Post([&] { ++ran; }, Clock::now() + 60s);
  worker->Post([&] { ++ran; });
  const auto start = Clock::now();
  worker->Stop();
  EXPECT_LT(Clock::now() - start, 10s);
  EXPECT_EQ(ran, 2);
  EXPECT_FALSE(worker->Post([&] { ++ran; }));
  EXPECT_EQ(worker->pending(), 0u);
}

TEST_P(WorkerModes, AFailingJobIsLoggedOnTheFrameLoopAndTheNextOnesRun) {
  eng::Log::Clear();
  bool after = false;
  worker->Post([] { throw std::runtime_error("disk gone"); });
  worker->Post([&] { after = true; });
  Settle();
  EXPECT_TRUE(after);
  eng::MainThreadDispatcher::Get().Drain();
  bool logged = false;
  for (const std::string& line : eng::Log::Lines())
    logged = logged || line.find("test: a background job failed: disk gone") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_P(WorkerModes, AskReturnsTheJobsValue) {
  worker->Post([] {});
  EXPECT_EQ(worker->Ask([] { return 42; }), 42);
}

INSTANTIATE_TEST_SUITE_P(Both, WorkerModes, ::testing::Values(Mode::Thread, Mode::BetweenFrames),
                         [](const auto& info) {
                           return info.param == Mode::Thread ? "Thread" : "BetweenFrames";
                         });

// Between frames nothing runs until the frame loop pumps, everything runs on its thread, and
// the answer a job posts lands with the next drain, as a threaded answer does.
TEST(BetweenFrames, JobsWaitForThePumpAndRunOnTheFrameLoopThread) {
  eng::BetweenFrames::SetActive(true);
  SerialWorker worker("test");
  eng::BetweenFrames::SetActive(false);
  eng::MainThreadDispatcher& dispatcher = eng::MainThreadDispatcher::Get();
  dispatcher.Drain();
  std::thread::id ranOn;
  bool answered = false;
  worker.Post([&] {
    ranOn = std::this_thread::get_id();
    dispatcher.Post([&] { answered = true; });
  });
  EXPECT_EQ(worker.pending(), 1u);
  EXPECT_EQ(dispatcher.workInFlight(), 1);
  EXPECT_EQ(eng::BetweenFrames::RunDue(1.0), 1u);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_EQ(dispatcher.workInFlight(), 0);
  EXPECT_FALSE(answered);
  dispatcher.Drain();
  EXPECT_TRUE(answered);

  // A job not due yet is left for a later frame. (A machine too busy to ask within the
  // 60 ms has nothing to check for the early pump; the job must still run exactly once.)
  const auto due = Clock::now() + 60ms;
  worker.Post([] {}, due);
  const std::size_t early = eng::BetweenFrames::RunDue(1.0);
  if (Clock::now() < due) {
    EXPECT_EQ(early, 0u);
  }
  std::this_thread::sleep_until(due + 10ms);
  EXPECT_EQ(early + eng::BetweenFrames::RunDue(1.0), 1u);
}

// A headless frame's wait runs the work itself where there are no threads: what is due at
// once and what waits for its moment, and it gives up on work that is not due within its time.
TEST(BetweenFrames, WaitIdleRunsTheWorkInFlight) {
  int ran = 0;  // outlives the worker, which runs what it still holds as it stops
  eng::BetweenFrames::SetActive(true);
  SerialWorker worker("test");
  eng::MainThreadDispatcher& dispatcher = eng::MainThreadDispatcher::Get();
  dispatcher.Drain();
  worker.Post([&] { ++ran; });
  worker.Post([&] { ++ran; }, Clock::now() + 20ms);
  EXPECT_TRUE(eng::BetweenFrames::WaitIdle(10.0));
  EXPECT_EQ(ran, 2);
  EXPECT_EQ(dispatcher.workInFlight(), 0);

  worker.Post([&] { ++ran; }, Clock::now() + 1h);
  EXPECT_FALSE(eng::BetweenFrames::WaitIdle(0.02));
  EXPECT_EQ(ran, 2);
  EXPECT_EQ(dispatcher.workInFlight(), 1);
  eng::BetweenFrames::SetActive(false);
}

// The pumps take turns, and a spent budget ends the round after one job, so a long queue
// cannot hold a frame up.
TEST(BetweenFrames, PumpsTakeTurnsWithinTheBudget) {
  eng::BetweenFrames::SetActive(true);
  auto a = std::make_unique<SerialWorker>("a");
  auto b = std::make_unique<SerialWorker>("b");
  eng::BetweenFrames::SetActive(false);
  std::vector<std::string> ran;
  for (const char* job : {"a1", "a2"}) a->Post([&ran, job] { ran.push_back(job); });
  for (const char* job : {"b1", "b2"}) b->Post([&ran, job] { ran.push_back(job); });
  EXPECT_EQ(eng::BetweenFrames::RunDue(0), 1u);
  EXPECT_EQ(eng::BetweenFrames::RunDue(1.0), 3u);
  EXPECT_EQ(ran, (std::vector<std::string>{"a1", "b1", "a2", "b2"}));
  // A worker that is gone is no longer pumped.
  a->Post([&] { ran.push_back("a3"); });
  a.reset();  // its Stop runs a3
  b->Post([&] { ran.push_back("b3"); });
  EXPECT_EQ(eng::BetweenFrames::RunDue(1.0), 1u);
  EXPECT_EQ(ran.back(), "b3");
  eng::MainThreadDispatcher::Get().Drain();
}

}  // namespace
