// A window run ends its process without taking the engine apart: what it changed is stored,
// and its recording and log are whole, as after a run that tore everything down.
#include <chrono>
#include <cstdlib>
#include <fstream>

#include "tests/game/driver_test_env.h"

namespace {

class WindowExitTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    // A real window without a display: SDL's offscreen video; sound on the dummy driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  void TearDown() override {
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_AUDIODRIVER");
    DriverTest::TearDown();
  }
  // Runs in a window; false (the test skips) when no window could be opened here.
  bool WindowRun(const std::string& args, Outcome& out) {
    out = Skybird("--content " + Q(content) + " --data-dir " + Q(dir / "data") + " --log " +
                  Q(dir / "log.txt") + " " + args);
    return Read(dir / "log.txt").find("running headless") == std::string::npos;
  }
  int Entries() {
    const Outcome dump = Skybird("--prefs-dump --data-dir " + Q(dir / "data"));
    const Json prefs = Json::parse(dump.out);
    return prefs.value("Entries", 0);
  }
};

TEST_F(WindowExitTest, WhatTheRunChangedIsStoredAndItsFilesAreWhole) {
  // Without a frame the start-up's count of entries is still only in memory at the end.
  for (int run = 1; run <= 2; ++run) {
    Outcome out;
    if (!WindowRun("--frames 0", out)) GTEST_SKIP() << "no offscreen window here";
    EXPECT_EQ(out.code, 0) << out.err;
    EXPECT_EQ(Entries(), run);
  }
  Outcome out;
  ASSERT_TRUE(WindowRun("--frames 3 --seed 7 --record " + Q(dir / "run.json"), out));
  EXPECT_EQ(out.code, 0) << out.err;
  EXPECT_EQ(Entries(), 3);
  const Json recording = ReadJson(dir / "run.json");
  ASSERT_TRUE(recording.is_array());
  EXPECT_EQ(recording.back().value("do", ""), "end");
  EXPECT_NE(Read(dir / "log.txt").find("seed 7"), std::string::npos);
}

// Closing the window (SDL's quit event, which SDL also makes of SIGTERM and SIGINT) ends the
// run the same orderly way: exit code 0, the recording finished, the profile stored.
TEST_F(WindowExitTest, ClosingTheWindowQuitsCleanly) {
  Outcome out;
  if (!WindowRun("--frames 0", out)) GTEST_SKIP() << "no offscreen window here";
  const auto started = std::chrono::steady_clock::now();
  out = Skybird("--content " + Q(content) + " --data-dir " + Q(dir / "data") + " --log " +
                    Q(dir / "log.txt") + " --seconds 100 --record " + Q(dir / "closed.json"),
                "timeout --preserve-status -s TERM 3");
  const std::chrono::duration<double> lasted = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(out.code, 0) << out.err;
  // It ran until it was closed, not to an end of its own: the signal comes only after 3 s.
  // (How many frames it drew by then depends on how busy the machine is.)
  EXPECT_GE(lasted.count(), 3.0);
  const Json recording = ReadJson(dir / "closed.json");
  ASSERT_TRUE(recording.is_array());
  EXPECT_EQ(recording.back().value("do", ""), "end");
  EXPECT_GT(recording.back().value("frame", 0), 0);
  EXPECT_EQ(Entries(), 2);
}

// A level whose file cannot be read (a number past the largest double) builds nothing: chosen
// on the map it sends the player back to the menu, and as the scene the run starts with it
// ends the run with exit 1 naming the file, not a black screen that Back cannot leave.
TEST_F(WindowExitTest, AnUnreadableLevelGoesBackToTheMenuOrEndsTheRunItStarts) {
  const fs::path copy = dir / "content";
  fs::copy(content, copy, fs::copy_options::recursive);
  const std::string level = Read(copy / "scenes" / "Level2.json");
  std::ofstream(copy / "scenes" / "Level2.json", std::ios::trunc)
      << "{\"unreadable\": 1e400, " << level.substr(level.find('{') + 1);
  std::ofstream(dir / "play.json") << R"([
    {"frame": 30, "do": "call", "object": "Canvas/Map", "component": "Campaign",
     "operation": "UpdateStates", "args": [2]},
    {"frame": 31, "do": "call", "object": "Canvas/Map", "component": "Campaign",
     "operation": "OnPlayClick"}])";
  const std::string run = "--content " + Q(copy) + " --data-dir " + Q(dir / "data") + " --seed 3 ";
  Outcome out = Skybird(run + "--frames 1");
  if (out.err.find("running headless") != std::string::npos)
    GTEST_SKIP() << "no offscreen window here";

  out = Skybird(run + "--script " + Q(dir / "play.json") + " --frames 60 --dump " +
                Q(dir / "menu.json"));
  EXPECT_EQ(out.code, 0) << out.err;
  EXPECT_NE(out.err.find("scenes/Level2.json: not valid JSON"), std::string::npos) << out.err;
  EXPECT_NE(out.err.find("back to the menu"), std::string::npos) << out.err;
  const Json dump = ReadJson(dir / "menu.json");
  EXPECT_EQ(dump.value("scene", ""), "Menu");
  EXPECT_GT(dump["objects"].size(), 10u) << "the menu is built again, not an empty scene";

  out = Skybird(run + "--scene Level2 --frames 60");
  EXPECT_EQ(out.code, 1);
  EXPECT_NE(out.err.find("skybird: the scene 'Level2' cannot be read: scenes/Level2.json"),
            std::string::npos)
      << out.err;
}

}  // namespace
