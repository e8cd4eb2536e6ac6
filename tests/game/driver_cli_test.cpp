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

// A content folder with a scene too deep, a bracket file or a file over the cap: the check names
// the file and exits 1, where a deep scene used to overflow the stack.
TEST_F(DriverTest, ContentCheckRefusesTooDeepAndTooLargeScenes) {
  std::string chain = R"({"objects": [)";
  for (int i = 0; i < 12500; ++i) chain += R"({"name": "A", "children": [)";
  for (int i = 0; i < 12500; ++i) chain += "]}";
  chain += "]}";
  std::string big = R"({"objects": [)";
  for (int i = 0; i < 500000; ++i) big += std::string(i ? "," : "") + R"({"name": "Object"})";
  big += "]}";
  struct Case {
    const char* what;
    std::string scene;
    std::string says;
  };
  const Case cases[] = {
      {"children 12,500 deep", chain, "scenes/Deep.json: nests deeper than 256 levels at line 1"},
      {"100,000 brackets",
       R"({"objects": [)" + std::string(100000, '[') + std::string(100000, ']') + "]}",
       "scenes/Deep.json: nests deeper than 256 levels at line 1, column 268"},
      {"a 9 MB scene", big, "scenes/Deep.json: larger than the 8 MiB a JSON file may hold"},
  };
  for (const Case& c : cases) {
    const fs::path copy = dir / "content";
    fs::remove_all(copy);
    fs::copy(content, copy, fs::copy_options::recursive);
    std::ofstream(copy / "scenes" / "Deep.json") << c.scene;
    const Outcome r = Skybird("--check-content --content " + Q(copy));
    EXPECT_EQ(r.code, 1) << c.what;
    EXPECT_NE(r.err.find("1 problem(s) in"), std::string::npos)
        << c.what << ": " << r.err.substr(0, 300);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ": " << r.err.substr(0, 300);
  }
}

TEST_F(DriverTest, PrefsImportAndScriptsRefuseTooDeepFiles) {
  std::ofstream(dir / "deep.json")
      << "{\"a\": " + std::string(1000, '[') + std::string(1000, ']') + "}";
  for (const std::string flag : {"--prefs-import", "--headless --script"}) {
    const Outcome r = Skybird(flag + " " + Q(dir / "deep.json") + " --data-dir " + Q(dir / "data"));
    EXPECT_EQ(r.code, 2) << flag;
    EXPECT_NE(r.err.find("deep.json"), std::string::npos) << flag << ": " << r.err;
    EXPECT_NE(r.err.find("nests deeper than 256 levels"), std::string::npos)
        << flag << ": " << r.err;
  }
}
