// Recording a run and replaying it: the recording's own round trip through the script reader,
// the script steps a recording adds, and a scripted level session recorded and replayed by the
// executable to the same final dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <vector>

#include "app/recorder.h"
#include "app/script.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "tests/engine/storage_scratch_dir.h"
#include "tests/game/driver_test_env.h"

namespace {

using skybird::Recorder;
using skybird::Script;
using skybird::ScriptHost;
using Kind = eng::InputSystem::Kind;

/// Numbers written exactly, so a replay that lands a hair away from the recording shows.
std::string Exact(double v) {
  // Hexadecimal floating point writes the binary value without rounding, so two numbers give the
  // same text only if they are the same; 0.5 comes out as 0x1p-1.
  std::ostringstream s;
  s << std::hexfloat << v;
  return s.str();
}

// Turns an event into one line of text, used for both the recorded and the replayed side so the
// two lists can be compared as strings.
std::string Describe(long long frame, const eng::InputSystem::Event& e) {
  // Indexed by the number of the Kind, so the names must stay in the order of that enum, and a new
  // kind needs its name at the same place.
  static const char* kNames[] = {"down",  "move", "up",         "wheel",     "keydown",
                                 "keyup", "back", "background", "foreground"};
  return std::to_string(frame) + " " + kNames[static_cast<int>(e.kind)] + " " + Exact(e.at.x) +
         " " + Exact(e.at.y) + " " + Exact(e.amount) + " " + e.key;
}

/// A host that runs no game: it writes down what the replay delivers, frame by frame, in the
/// same words the recording side used.
class ReplayLog : public ScriptHost {
 public:
  // The expected list never holds these words, so a replay that presses by object instead of by
  // point fails the comparison.
  void Press(eng::Object&) override { lines.push_back("press by object"); }
  void Release(eng::Object&) override { lines.push_back("release by object"); }
  void PointerAt(Pointer what, float x, float y) override {
    // Whatever is neither Down nor Up is taken as a move.
    const Kind k = what == Pointer::Down ? Kind::Down : what == Pointer::Up ? Kind::Up : Kind::Move;
    Add({k, {x, y}, 0, {}});
  }
  void Wheel(float x, float y, float notches) override { Add({Kind::Wheel, {x, y}, notches, {}}); }
  void Back() override { Add({Kind::Back, {0, 0}, 0, {}}); }
  void Key(const std::string& key, bool down) override {
    Add({down ? Kind::KeyDown : Kind::KeyUp, {0, 0}, 0, key});
  }
  void Background(bool paused) override {
    Add({paused ? Kind::Background : Kind::Foreground, {0, 0}, 0, {}});
  }
  // The value holds until the next call, so a recording needs a step only where the frame time
  // changes.
  void SetFrameTime(double dt) override { dt_ = dt; }
  // Counts add up until Frame writes them out and starts again from zero.
  void Answers(std::size_t count) override { answers_ += count; }
  void Dump(const std::string&) override {}
  void Screenshot(const std::string&) override {}
  std::string PressReaches(float, float) override { return ""; }
  eng::World& world() override { return world_; }
  long long frames() const override { return frames_; }
  // The clock stands still in this host, so the replay relies on the recording placing its steps
  // by frame.
  double runTime() const override { return 0; }
  double frameTime() const override { return dt_; }

  // Closes the current frame. The line is written before the count is cleared and the number
  // raised, so whatever is delivered next belongs to the following frame.
  void Frame() {
    lines.push_back(FrameLine(frames_, dt_, answers_));
    answers_ = 0;
    ++frames_;
  }
  // Static, so the test can write its expected lines in the same words without a host.
  static std::string FrameLine(long long frame, double dt, std::size_t answers) {
    return std::to_string(frame) + " frame " + Exact(dt) + " answers " + std::to_string(answers);
  }

  std::vector<std::string> lines;

 private:
  void Add(const eng::InputSystem::Event& e) { lines.push_back(Describe(frames_, e)); }
  eng::World world_;
  long long frames_ = 0;
  double dt_ = 1.0 / 60;
  std::size_t answers_ = 0;
};

/// The first few places two dumps differ, as JSON patch operations; "" when they are equal.
std::string Differences(const Json& a, const Json& b) {
  // The patch lists the changes that turn a into b. At most 8 are kept, each cut to 240
  // characters, so two very different dumps do not flood the output.
  const Json patch = Json::diff(a, b);
  std::string out;
  for (std::size_t i = 0; i < patch.size() && i < 8; ++i)
    out += patch[i].dump().substr(0, 240) + "\n";
  return out;
}

// Adds nothing to the fixture; it gives the recording tests a suite name of their own.
class RecordingTest : public DriverTest {};

TEST_F(RecordingTest, EveryFrameTimeAndInputComesBackExactlyInItsFrame) {
  const std::string path = (dir / "rec.json").string();
  std::string error;
  std::unique_ptr<Recorder> rec = Recorder::Open(path, error);
  ASSERT_TRUE(rec) << error;
  rec->Launch(18446744073709551615u, "Level1", "zh-Hant-TW");

  eng::World world;
  eng::InputSystem& input = world.EnsureSubsystem<eng::InputSystem>();
  long long frame = 0;
  std::vector<std::string> expected;
  input.SetListener([&](const eng::InputSystem::Event& e) {
    rec->Input(frame, e, "");
    expected.push_back(Describe(frame, e));
  });
  // Frame times as a window gives them: no two alike, none the physics step; a stalled window's
  // 2.5 s frame is recorded as the longest a script may give, 1 s.
  const std::vector<double> dts = {0.013,   0.013,   0.0217, 1.0 / 60, 0.00913,
                                   0.00913, 0.3499, 0.0333, 2.5};
  const std::vector<std::size_t> answers = {0, 2, 0, 0, 0, 1, 0, 3, 0};
  for (; frame < static_cast<long long>(dts.size()); ++frame) {
    switch (frame) {
      case 0:
        input.PointerDown({123.456f, 0.1f});
        break;
      case 2:
        input.PointerMove({1279.99f, 719.5f});
        input.PointerUp({1279.99f, 719.5f});
        break;
      case 3:
        input.Key("Space", true);
        input.BackButton();
        break;
      case 4:
        input.Wheel({10.5f, 20.25f}, -1.5f);
        break;
      case 5:
        input.AppBackground(true);
        input.AppBackground(false);
        break;
    }
    rec->Frame(frame, dts[frame]);
    // Input queued while frame 5 runs is frame 6's.
    const eng::InputSystem::Event late{Kind::KeyUp, {0, 0}, 0, "Space"};
    if (frame == 5) rec->Input(frame + 1, late, "");
    rec->Answers(frame, answers[frame]);
    expected.push_back(ReplayLog::FrameLine(frame, std::min(dts[frame], 1.0), answers[frame]));
    if (frame == 5) expected.push_back(Describe(frame + 1, late));
    if (frame == 3) {
      // A run that dies here leaves a script that replays up to here.
      std::string readError;
      EXPECT_TRUE(Script::Load(path, readError)) << readError << "\n" << Read(path);
    }
  }
  rec->End(frame);
  rec.reset();

  std::optional<Script> script = Script::Load(path, error);
  ASSERT_TRUE(script) << error;
  EXPECT_TRUE(script->recording());
  EXPECT_EQ(script->launchSeed(), 18446744073709551615u);
  EXPECT_EQ(script->launchScene(), "Level1");
  EXPECT_EQ(script->launchLang(), "zh-Hant-TW");
  ReplayLog replay;
  while (true) {
    script->RunDue(replay);
    if (script->finished()) break;
    replay.Frame();
  }
  EXPECT_EQ(replay.lines, expected);
  EXPECT_EQ(replay.frames(), static_cast<long long>(dts.size()));
}

TEST(RecordingSteps, ARecordingsStepsAreCheckedLikeAnyOther) {
  struct Case {
    const char* script;
    const char* error;
  };
  const Case cases[] = {
      {R"([{"frame": 0, "do": "press", "object": "A", "at": [1, 2]}])", "exactly one of"},
      {R"([{"frame": 0, "do": "release"}])", "exactly one of"},
      {R"([{"frame": 0, "do": "press", "at": [1]}])", "\"at\" must be [x, y]"},
      {R"([{"frame": 0, "do": "move", "at": ["1", 2]}])", "\"at\" must be [x, y]"},
      {R"([{"frame": 0, "do": "move", "at": [1, null]}])", "\"at\" must be [x, y]"},
      {R"([{"frame": 0, "do": "press", "at": [1, 2], "hit": 3}])",
       "\"hit\" must be a text or null"},
      {R"([{"frame": 0, "do": "wheel", "at": [1, 2]}])", "needs \"notches\""},
      {R"([{"frame": 0, "do": "dt", "dt": 0}])", "\"dt\" must be a number of seconds > 0"},
      {R"([{"frame": 0, "do": "dt", "dt": -0.5}])", "\"dt\" must be a number of seconds > 0"},
      {R"([{"frame": 0, "do": "dt", "dt": 1.5}])", "\"dt\" must be a number of seconds > 0 and at most 1"},
      {R"([{"frame": 0, "do": "key", "key": "Spacebar", "down": true}])",
       "\"key\" 'Spacebar' is no key name (such as Space"},
      {R"([{"frame": 0, "do": "key", "key": "space", "down": true}])",
       "\"key\" 'space' is no key name (the key is named 'Space')"},
      {R"([{"frame": 0, "do": "background", "paused": 1}])", "\"paused\" must be true or false"},
      {R"([{"frame": 0, "do": "answers", "count": -1}])", "\"count\" must be a whole number"},
      {R"([{"frame": 0, "do": "answers", "count": 1.5}])", "\"count\" must be a whole number"},
      {R"([{"frame": 0, "do": "launch", "seed": -1}])", "\"seed\" must be a whole number"},
      {R"([{"frame": 0, "do": "launch", "scene": ""}])", "\"scene\" must be a text"},
      {R"([{"frame": 0, "do": "launch", "lang": "German"}])", "\"lang\" must be a language code"},
      {R"([{"frame": 0, "do": "dt", "dt": 0.1}, {"frame": 0, "do": "launch"}])",
       "step 2: \"launch\" can only be the first step"},
      {R"([{"frame": 0, "do": "dump", "file": ""}])", "\"file\" must be a text"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(Script::FromJson(Json::parse(c.script), error)) << c.script;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.script << ": " << error;
  }
  std::string error;
  EXPECT_TRUE(Script::FromJson(Json::parse(R"([{"frame": 0, "do": "launch", "seed": 5},
      {"frame": 0, "do": "press", "at": [0, 719.75], "hit": null}, {"time": 0.5, "do": "end"}])"),
                               error))
      << error;
}

// Steps run in their order, so one whose moment has passed when its turn comes runs late, and a
// member a step does not take does nothing: both are said when the script is read.
TEST(ScriptSteps, StepsOutOfOrderAndMembersAStepDoesNotTakeAreWarnedAbout) {
  eng::Log::Clear();
  std::string error;
  const auto script = Script::FromJson(Json::parse(R"([
      {"frame": 50, "do": "back"},
      {"frame": 10, "do": "key", "key": "Space", "down": true},
      {"frame": 60, "do": "dump", "file": "a.json", "objct": "Bird"},
      {"time": 2, "do": "back"}, {"time": 1.5, "do": "back"}])"),
                                       error);
  ASSERT_TRUE(script) << error;
  EXPECT_TRUE(skybird_test::LogHas({"warning", "step 2 (frame 10) comes after step 1 (frame 50)",
                                    "runs at frame 50 or later"}));
  EXPECT_TRUE(skybird_test::LogHas({"warning", "step 3", "\"dump\" takes no \"objct\""}));
  EXPECT_TRUE(skybird_test::LogHas({"warning", "step 5 (time 1.5) comes after step 4 (time 2)"}));

  eng::Log::Clear();
  ASSERT_TRUE(Script::FromJson(Json::parse(R"([{"frame": 1, "do": "back"},
      {"time": 0, "do": "back"}, {"frame": 1, "do": "back"}])"),
                               error));
  EXPECT_FALSE(skybird_test::LogHas({"warning"})) << "a frame and a time are not compared";
}

// Plays a scripted session while recording it, replays the recording in a second run, and compares
// the two final dumps in full.
TEST_F(RecordingTest, AScriptedLevelSessionReplaysToTheSameDump) {
  // Frame times that change and differ from the physics step, presses by point and by object,
  // a key, the back button, the app going away and back, and a field set.
  std::ofstream(dir / "session.json") << R"([
    {"frame": 0, "do": "dt", "dt": 0.013},
    {"frame": 20, "do": "press", "at": [640.25, 500.5]},
    {"frame": 21, "do": "dt", "dt": 0.0217},
    {"frame": 23, "do": "release", "at": [640.25, 500.5]},
    {"frame": 60, "do": "press", "at": [300.125, 200.75]},
    {"frame": 62, "do": "release", "at": [300.125, 200.75]},
    {"frame": 80, "do": "dt", "dt": 0.00913},
    {"frame": 100, "do": "press", "object": "Main Camera/BirdController"},
    {"frame": 101, "do": "release", "object": "Main Camera/BirdController"},
    {"frame": 130, "do": "key", "key": "Space", "down": true},
    {"frame": 133, "do": "key", "key": "Space", "down": false},
    {"frame": 150, "do": "background", "paused": true},
    {"frame": 170, "do": "background", "paused": false},
    {"frame": 240, "do": "set", "object": "Main Camera/BirdController", "component": "BirdController", "field": "timer", "value": 0.25},
    {"frame": 260, "do": "dt", "dt": 0.0333},
    {"frame": 320, "do": "press", "at": [900.5, 650]},
    {"frame": 321, "do": "release", "at": [900.5, 650]},
    {"frame": 380, "do": "back"},
    {"frame": 400, "do": "dump", "file": ")" +
                                             (dir / "mid.json").string() + R"("}
  ])";
  // No --seed is passed, so the seed is drawn and has to reach the replay through the recording.
  // Each run has its own data folder, so nothing the first one saves can influence the second.
  const Outcome recorded = Skybird("--headless --scene Level1 --script " + Q(dir / "session.json") +
                                   " --record " + Q(dir / "rec.json") + " --dump " +
                                   Q(dir / "a.json") + " --data-dir " + Q(dir / "da"));
  ASSERT_EQ(recorded.code, 0) << recorded.err;
  // No --seed and no --scene: the recording says which.
  const Outcome replayed = Skybird("--headless --script " + Q(dir / "rec.json") + " --dump " +
                                   Q(dir / "b.json") + " --data-dir " + Q(dir / "db"));
  ASSERT_EQ(replayed.code, 0) << replayed.err;
  const Json a = ReadJson(dir / "a.json"), b = ReadJson(dir / "b.json");
  EXPECT_EQ(a["frame"], 400);
  // 21 frames (0 to 20) run at 0.013, 59 (21 to 79) at 0.0217, 180 (80 to 259) at 0.00913 and 140
  // (260 to 399) at 0.0333: 400 frames and about 7.8587 seconds. The frames spent in the
  // background count too.
  EXPECT_DOUBLE_EQ(a["time"].get<double>(),
                   20 * 0.013 + 1 * 0.013 + 59 * 0.0217 + 180 * 0.00913 + 140 * 0.0333);
  EXPECT_EQ(Differences(a, b), "");  // log, times, every object and field

  const Json rec = ReadJson(dir / "rec.json");
  EXPECT_EQ(rec.front()["do"], "launch");
  EXPECT_EQ(rec.front()["scene"], "Level1");
  // The seed is read as unsigned 64-bit, as a drawn one may be too large for a signed number.
  EXPECT_NE(std::find(a["log"].begin(), a["log"].end(),
                      "seed " + std::to_string(rec.front()["seed"].get<std::uint64_t>())),
            a["log"].end());
  EXPECT_EQ(rec.back(), (Json{{"frame", 400}, {"do", "end"}}));
  int dtSteps = 0, byObject = 0, sets = 0;
  // Each comparison adds 0 or 1. The set step also names an object, so it is left out of the count
  // of presses and releases by object.
  for (const Json& s : rec) {
    dtSteps += s["do"] == "dt";
    byObject += s.contains("object") && s["do"] != "set";
    sets += s["do"] == "set" && s["frame"] == 240;
  }
  // The changes fall at frames 0, 21, 80 and 260.
  EXPECT_EQ(dtSteps, 4);   // one per change, not one per frame
  EXPECT_EQ(byObject, 0);  // presses by object are kept as the point they pressed
  EXPECT_EQ(sets, 1);
}

}  // namespace
