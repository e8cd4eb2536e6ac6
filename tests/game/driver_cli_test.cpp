// The skybird executable as people and outside checks use it: flags, content check, headless
// runs with scripts and dumps, and the preferences commands.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

struct Outcome {
  int code;
  std::string out;
  std::string err;
};

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("skybird_driver_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  Outcome Skybird(const std::string& args) {
    const std::string cmd = std::string(SKYBIRD_BINARY) + " " + args + " >" + (dir / "out.txt").string() +
                            " 2>" + (dir / "err.txt").string() + " </dev/null";
    const int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Read(dir / "out.txt"), Read(dir / "err.txt")};
  }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  Json ReadJson(const fs::path& p) { return Json::parse(Read(p)); }
  std::string Q(const fs::path& p) { return "'" + p.string() + "'"; }
  static const Json* Object(const Json& dump, const std::string& path) {
    for (const Json& o : dump["objects"])
      if (o["path"] == path) return &o;
    return nullptr;
  }

  fs::path dir;
  const std::string content = SKYBIRD_TEST_CONTENT_DIR;
};

TEST_F(DriverTest, BadFlagsExitTwoWithOneLine) {
  for (const std::string args : {"--no-such-flag", "--dt banana", "--frames 3 --seconds 2", "--dt 0"}) {
    const Outcome r = Skybird(args);
    EXPECT_EQ(r.code, 2) << args;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << ": " << r.err;
  }
}

TEST_F(DriverTest, ContentCheckPassesAndNamesTheFaultInABrokenCopy) {
  const Outcome good = Skybird("--check-content");
  EXPECT_EQ(good.code, 0) << good.err;

  const fs::path copy = dir / "content";
  fs::copy(content, copy, fs::copy_options::recursive);
  std::ofstream(copy / "scenes" / "Sandbox.json", std::ios::trunc)
      << R"({"objects": [{"name": "Gate", "components": [{"$type": "BoxCollider2D", "size": "wide"}]}]})";
  const Outcome bad = Skybird("--check-content --content " + Q(copy));
  EXPECT_NE(bad.code, 0);
  EXPECT_NE(bad.err.find("scenes/Sandbox.json: object 'Gate': component 'BoxCollider2D' field 'size'"),
            std::string::npos)
      << bad.err;
}

TEST_F(DriverTest, SandboxRunsHeadlessAndDumpsItsObjects) {
  const Outcome r = Skybird("--headless --scene Sandbox --seconds 5 --dump " + Q(dir / "out.json") + " --data-dir " +
                        Q(dir / "data") + " --screenshot " + Q(dir / "shot.png"));
  ASSERT_EQ(r.code, 0) << r.err;
  const Json d = ReadJson(dir / "out.json");
  EXPECT_EQ(d["scene"], "Sandbox");
  EXPECT_EQ(d["frame"], 300);
  EXPECT_DOUBLE_EQ(d["time"].get<double>(), 5.0);
  const Json* gate = Object(d, "Gate");
  ASSERT_NE(gate, nullptr);
  EXPECT_GE((*gate)["components"]["SandboxTriggerLog"]["contacts"].get<int>(), 2);
  EXPECT_EQ((*gate)["components"]["Rigidbody2D"]["bodyType"], 1);
  const Json* ticker = Object(d, "Ticker");
  ASSERT_NE(ticker, nullptr);
  EXPECT_EQ((*ticker)["components"]["SandboxTicker"]["pinged"], true);
  EXPECT_EQ((*ticker)["components"]["SandboxTicker"]["ticks"], 4);
  const Json* music = Object(d, "Music");
  ASSERT_NE(music, nullptr);
  EXPECT_EQ((*music)["components"]["AudioSource"]["isPlaying"], true);
  const Json* title = Object(d, "Canvas/Title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ((*title)["components"]["Text"]["text"], "Engine sandbox");
  EXPECT_TRUE(std::find(d["log"].begin(), d["log"].end(), "Sandbox: Gate touched Ball(Clone)") != d["log"].end());
  EXPECT_GT(fs::file_size(dir / "shot.png"), 10000u);
}

// A window (SDL's display-less video driver) ends after --frames pictures or --seconds of real
// time, so a window run can be measured like a headless one.
TEST_F(DriverTest, AWindowRunEndsAfterItsFramesOrSeconds) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  const Outcome frames = Skybird("--scene Sandbox --frames 20 --dump " + Q(dir / "f.json") +
                                 " --data-dir " + Q(dir / "data"));
  const Outcome seconds = Skybird("--scene Sandbox --seconds 0.5 --dump " + Q(dir / "s.json") +
                                  " --data-dir " + Q(dir / "data"));
  ::unsetenv("SDL_VIDEODRIVER");
  ::unsetenv("SDL_AUDIODRIVER");
  ASSERT_EQ(frames.code, 0) << frames.err;
  EXPECT_NE(frames.err.find("pacing frames at"), std::string::npos) << "it ran in a window";
  EXPECT_EQ(ReadJson(dir / "f.json")["frame"], 20);
  ASSERT_EQ(seconds.code, 0) << seconds.err;
  EXPECT_GT(ReadJson(dir / "s.json")["frame"].get<int>(), 0);
}

TEST_F(DriverTest, ScriptPressesAButtonSetsFieldsAndDumpsOnTheWay) {
  std::ofstream(dir / "script.json") << R"([
    {"frame": 10, "do": "press", "object": "Canvas/BoomButton"},
    {"frame": 11, "do": "release", "object": "Canvas/BoomButton"},
    {"frame": 12, "do": "dump", "file": ")" + (dir / "mid.json").string() + R"("},
    {"time": 0.5, "do": "set", "object": "Ticker", "component": "SandboxTicker", "field": "pingDelay", "value": 9},
    {"time": 1.0, "do": "call", "object": "Ticker", "component": "SandboxTicker", "operation": "Ping"},
    {"time": 1.0, "do": "dump", "file": ")" + (dir / "end.json").string() + R"("}
  ])";
  const Outcome r = Skybird("--headless --scene Sandbox --script " + Q(dir / "script.json") + " --data-dir " +
                        Q(dir / "data"));
  ASSERT_EQ(r.code, 0) << r.err;
  const Json mid = ReadJson(dir / "mid.json");
  EXPECT_EQ(mid["frame"], 12);
  EXPECT_EQ((*Object(mid, "AnimatedCard"))["components"]["Animator"]["state"], "Boom");
  EXPECT_EQ((*Object(mid, "Canvas/BoomButton"))["components"]["AudioSource"]["isPlaying"], true);
  const Json end = ReadJson(dir / "end.json");
  EXPECT_EQ(end["frame"], 60);
  EXPECT_EQ((*Object(end, "Ticker"))["components"]["SandboxTicker"]["pingDelay"], 9.0);
  EXPECT_EQ((*Object(end, "Ticker"))["components"]["SandboxTicker"]["pinged"], true);

  std::ofstream(dir / "bad.json") << R"([{"frame": 1, "do": "fly"}])";
  const Outcome bad = Skybird("--headless --script " + Q(dir / "bad.json"));
  EXPECT_EQ(bad.code, 2);
  EXPECT_NE(bad.err.find("step 1"), std::string::npos) << bad.err;
}

TEST_F(DriverTest, PreferencesImportAndDumpRoundTrip) {
  std::ofstream(dir / "prefs.json") << R"({"Coins": 250, "UserName": "Cool Fox"})";
  const std::string data = " --data-dir " + Q(dir / "data");
  ASSERT_EQ(Skybird("--prefs-import " + Q(dir / "prefs.json") + data).code, 0);
  const Outcome dump = Skybird("--prefs-dump" + data);
  ASSERT_EQ(dump.code, 0) << dump.err;
  const Json prefs = Json::parse(dump.out);
  EXPECT_EQ(prefs["Coins"], 250);
  EXPECT_EQ(prefs["UserName"], "Cool Fox");

  std::ofstream(dir / "bad.json") << R"({"Coins": 2.5})";
  const Outcome bad = Skybird("--prefs-import " + Q(dir / "bad.json") + data);
  EXPECT_EQ(bad.code, 2);
  EXPECT_EQ(Json::parse(Skybird("--prefs-dump" + data).out)["Coins"], 250);
}

}  // namespace
