// The skybird executable as people and outside checks use it: flags, content check, headless
// runs with scripts and dumps, and the preferences commands.
#include <algorithm>
#include <fstream>

#include "tests/game/driver_test_env.h"

namespace {

// Each case is a run of its own, and three things are checked: exit code 2, exactly one line on
// the error stream, and a message under 160 characters. The cases cover wrong types, values out of
// range, empty values and paths of the wrong kind.
TEST_F(DriverTest, BadFlagsExitTwoWithOneShortLine) {
  const std::string data = " --data-dir " + Q(dir / "data");
  // A plain file stands in where --content and --data-dir want a folder, and the test's folder
  // stands in where --dump wants a file, so both paths exist and only their kind is wrong.
  std::ofstream(dir / "a_file") << "x";
  const std::string file = Q(dir / "a_file"), folder = Q(dir);
  for (const std::string& args :
       std::vector<std::string>{"--no-such-flag",
                                "--dt banana",
                                "--frames 3 --seconds 2",
                                "--dt 0",
                                "--dt nan",
                                "--dt inf",
                                "--dt -0.01",
                                "--dt 1e300",
                                "--dt 1e400",
                                "--seconds 1e300",
                                "--seconds -1",
                                "--seconds nan",
                                "--seconds 1e400",
                                "--frames -1",
                                "--frames 1.5",
                                "--frames 99999999999999999999",
                                "--seed -1",
                                "--seed 18446744073709551616",
                                "--seed 1.5",
                                "--seed ''",
                                "--scene NoSuchScene",
                                "--scene ''",
                                "--scene ../scenes/Menu",
                                "--content ''",
                                "--content " + file,
                                "--data-dir ''",
                                "--data-dir " + file,
                                "--dump ''",
                                "--dump " + folder,
                                "--dump " + Q(dir / "missing" / "d.json"),
                                "--screenshot ''",
                                "--record ''",
                                "--record " + Q(dir / "missing" / "r.json"),
                                "--log ''",
                                "--script ''",
                                "--backend ''",
                                "--screen 1280",
                                "--screen 0x720",
                                "--screen 1280x-720",
                                "--screen 99999x720",
                                "--screen 1280x720x3",
                                "--screen wide",
                                "--backend ftp://127.0.0.1",
                                "--backend 127.0.0.1:8080",
                                "--backend 'http://127.0.0.1:8080/v1?x=1'"}) {
    // A run length of its own where the case names none, so only the value at fault refuses.
    const bool length = args.find("--frames") != args.npos || args.find("--seconds") != args.npos;
    // A case that brings its own --data-dir must not get the shared one as well, or the flag would
    // be given twice.
    const bool ownData = args.find("--data-dir") != args.npos;
    // "--dt banana" becomes "--headless --data-dir ... --frames 1 --dt banana". "--frames 3
    // --seconds 2" gets no extra length, as having both is the fault under test.
    const Outcome r =
        Skybird("--headless" + (ownData ? "" : data) + (length ? " " : " --frames 1 ") + args);
    EXPECT_EQ(r.code, 2) << args;
    // Exactly one newline rules out a silent refusal as well as a usage text spread over several
    // lines.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << ": " << r.err;
    // A reason people can read: no 310-digit renderings of the largest double.
    EXPECT_LT(r.err.size(), 160u) << args << ": " << r.err;
  }
  // Values at the edges of what is allowed still run.
  for (const std::string args : {"--frames 0", "--dt 1 --seconds 2", "--dt 0.0001 --frames 2",
                                 "--seed 0", "--seed 18446744073709551615", "--scene Sandbox",
                                 "--screen 160x90", "--screen 8192x8192"}) {
    // No length is added here, so "--seed 0" also shows that a headless run given no length ends
    // by itself with code 0. 18446744073709551615 is 2^64 - 1, the largest 64-bit seed; the number
    // after it is in the refused list above.
    const Outcome r = Skybird("--headless" + data + " " + args);
    EXPECT_EQ(r.code, 0) << args << ": " << r.err;
  }
}

// Two runs without a seed must log different ones. A third run, given the first's seed, must then
// produce the same dump.
TEST_F(DriverTest, UnseededRunsDrawTheirSeedAndLogItSoItCanBeRepeated) {
  // The name picks both the data folder and the dump file, so nothing saved by one run can reach
  // the next and change how it plays.
  auto run = [&](const std::string& name, const std::string& extra) {
    const Outcome r = Skybird("--headless --scene Level1 --seconds 8 --data-dir " + Q(dir / name) +
                              " --dump " + Q(dir / (name + ".json")) + extra);
    EXPECT_EQ(r.code, 0) << r.err;
    return ReadJson(dir / (name + ".json"));
  };
  // Finds the first log line that starts with "seed " and returns what follows those five
  // characters, as text, so it can go back on a command line unchanged. An empty string means that
  // no such line was logged.
  auto seedOf = [](const Json& dump) -> std::string {
    for (const Json& line : dump["log"])
      if (line.get<std::string>().rfind("seed ", 0) == 0) return line.get<std::string>().substr(5);
    return "";
  };
  const Json first = run("a", ""), second = run("b", "");
  const std::string seed = seedOf(first);
  // Must stop the test here: an empty seed would leave --seed without a value, and std::stoull
  // below would throw on it.
  ASSERT_FALSE(seed.empty()) << first["log"];
  EXPECT_NE(seed, seedOf(second));
  const Json again = run("c", " --seed " + seed);
  EXPECT_EQ(seedOf(again), seed);
  // The whole dump is compared, log included, though the two runs used different folders and file
  // names. Anything put in a dump or the log that varies from run to run, such as a path or the
  // time of day, would break this.
  EXPECT_EQ(again, first);
  // And the seed is what the run depends on: a nearby one plays out otherwise (the level's
  // draws in these seconds are few, so it may take a few tries to see one differ).
  bool differs = false;
  // Tries the ten seeds after the first and stops at the first run that differs. The sum is
  // unsigned, so a seed near 2^64 wraps round to a small one that is still valid.
  for (int i = 1; i <= 10 && !differs; ++i) {
    Json other = run("d" + std::to_string(i), " --seed " + std::to_string(std::stoull(seed) + i));
    // The logs differ by their seed line alone, which would make this check pass at once. With the
    // first run's log copied in, only the rest of the dump can make the difference.
    other["log"] = first["log"];
    differs = other != first;
  }
  EXPECT_TRUE(differs);
}

TEST_F(DriverTest, TheLanguageIsTheFlagsElseTheSystemsPreferredElseTheEnvironments) {
  struct Case {
    const char* environment;
    const char* flag;
    const char* logged;
  };
  // Every locale variable is named in each row, so the machine's own settings stay out.
  const Case cases[] = {
      {"LANG=ru_RU.UTF-8", "--lang be", "language be (Belarusian)"},
      {"LANG=ru_RU.UTF-8", "--lang zh-Hant", "language zh-Hant (ChineseTraditional)"},
      {"LANG=ru_RU.UTF-8", "", "language ru-RU (Russian)"},
      {"LANG=ru_RU.UTF-8 LANGUAGE=uk", "", "language ru-RU (Russian)"},
      {"LANG=ru_RU.UTF-8 SDL_PREFERRED_LOCALES=pt_BR,en", "", "language pt-BR (Portuguese)"},
      // The system's list names no language: the environment's own order decides.
      {"LANG=C LC_ALL=de_DE.UTF-8", "", "language de-DE (German)"},
      {"LANG=C", "", "language en (English)"},
  };
  // The rows share one data folder, so the languages forced by --lang in the first two runs must
  // not carry over to the third, which expects ru-RU again. In the row with "pt_BR,en" the first
  // entry of the list wins, over LANG too.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.environment) + " " + c.flag);
    // One env command first removes the five locale variables and then sets those of the row,
    // whatever the shell running the tests has exported.
    const std::string env = std::string(
                                "env -u LANG -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u "
                                "SDL_PREFERRED_LOCALES ") +
                            c.environment;
    const Outcome r = Skybird("--headless --frames 1 --data-dir " + Q(dir / "data") + " --dump " +
                                  Q(dir / "d.json") + " " + c.flag,
                              env);
    ASSERT_EQ(r.code, 0) << r.err;
    const Json log = ReadJson(dir / "d.json")["log"];
    // The log entry must equal the expected text in full, so both the tag and the name in brackets
    // are checked: ru_RU.UTF-8 has to come out as ru-RU, without its encoding.
    EXPECT_NE(std::find(log.begin(), log.end(), c.logged), log.end()) << log;
  }
}

TEST_F(DriverTest, ContentCheckPassesAndNamesTheFaultInABrokenCopy) {
  const Outcome good = Skybird("--check-content");
  EXPECT_EQ(good.code, 0) << good.err;

  const fs::path copy = dir / "content";
  // The fault goes into a copy, so the real content stays whole for the other tests.
  fs::copy(content, copy, fs::copy_options::recursive);
  // The replacement is well-formed JSON with a word where the collider's size belongs. The parser
  // accepts it, so the error has to come from reading the field.
  std::ofstream(copy / "scenes" / "Sandbox.json", std::ios::trunc)
      << R"({"objects": [{"name": "Gate", "components": [{"$type": "BoxCollider2D", "size": "wide"}]}]})";
  const Outcome bad = Skybird("--check-content --content " + Q(copy));
  EXPECT_NE(bad.code, 0);
  // The message has to lead from the file, relative to the content folder, through the object and
  // component to the field.
  EXPECT_NE(
      bad.err.find("scenes/Sandbox.json: object 'Gate': component 'BoxCollider2D' field 'size'"),
      std::string::npos)
      << bad.err;
}

TEST_F(DriverTest, SandboxRunsHeadlessAndDumpsItsObjects) {
  const Outcome r =
      Skybird("--headless --scene Sandbox --seconds 5 --dump " + Q(dir / "out.json") +
              " --data-dir " + Q(dir / "data") + " --screenshot " + Q(dir / "shot.png"));
  ASSERT_EQ(r.code, 0) << r.err;
  const Json d = ReadJson(dir / "out.json");
  EXPECT_EQ(d["scene"], "Sandbox");
  // Five seconds at the default step of 1/60 s make 300 frames.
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
  EXPECT_TRUE(std::find(d["log"].begin(), d["log"].end(), "Sandbox: Gate touched Ball(Clone)") !=
              d["log"].end());
  // The size shows only that a picture with some detail was written, even without a window; its
  // pixels are not compared.
  EXPECT_GT(fs::file_size(dir / "shot.png"), 10000u);
}

// A window (SDL's display-less video driver) ends after --frames pictures or --seconds of real
// time, so a window run can be measured like a headless one.
TEST_F(DriverTest, AWindowRunEndsAfterItsFramesOrSeconds) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  // Neither run has --headless, and both inherit the SDL variables set in this process. The
  // variables are removed before the first ASSERT, which could leave the test early and pass them
  // on to later ones.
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
  // Real time sets the length here, so the number of frames depends on the machine and only a run
  // without any is wrong.
  EXPECT_GT(ReadJson(dir / "s.json")["frame"].get<int>(), 0);
}

TEST_F(DriverTest, ScriptPressesAButtonSetsFieldsAndDumpsOnTheWay) {
  // A click takes a press and a release, one frame apart, and the dump at frame 12 catches the
  // state and sound it started. Steps may be placed by frame or by time: 1.0 s is frame 60. The
  // last dump is listed after the call of the same time so that it can show its result.
  std::ofstream(dir / "script.json") << R"([
    {"frame": 10, "do": "press", "object": "Canvas/BoomButton"},
    {"frame": 11, "do": "release", "object": "Canvas/BoomButton"},
    {"frame": 12, "do": "dump", "file": ")" +
                                            (dir / "mid.json").string() + R"("},
    {"time": 0.5, "do": "set", "object": "Ticker", "component": "SandboxTicker", "field": "pingDelay", "value": 9},
    {"time": 1.0, "do": "call", "object": "Ticker", "component": "SandboxTicker", "operation": "Ping"},
    {"time": 1.0, "do": "dump", "file": ")" +
                                            (dir / "end.json").string() + R"("}
  ])";
  // No length is given, so the run has to last until the script's final step, or end.json would
  // not be written.
  const Outcome r = Skybird("--headless --scene Sandbox --script " + Q(dir / "script.json") +
                            " --data-dir " + Q(dir / "data"));
  ASSERT_EQ(r.code, 0) << r.err;
  const Json mid = ReadJson(dir / "mid.json");
  EXPECT_EQ(mid["frame"], 12);
  EXPECT_EQ((*Object(mid, "AnimatedCard"))["components"]["Animator"]["state"], "Boom");
  EXPECT_EQ((*Object(mid, "Canvas/BoomButton"))["components"]["AudioSource"]["isPlaying"], true);
  const Json end = ReadJson(dir / "end.json");
  EXPECT_EQ(end["frame"], 60);
  EXPECT_EQ((*Object(end, "Ticker"))["components"]["SandboxTicker"]["pingDelay"], 9.0);
  EXPECT_EQ((*Object(end, "Ticker"))["components"]["SandboxTicker"]["pinged"], true);

  // Bad script files: refused before the run with one line, never a crash.
  for (const std::string text :
       {R"([{"frame": 1, "do": "fly"}])", R"([{"frame": 1e400, "do": "back"}])",
        R"([{"frame": 0, "do": "dt", "dt": 1e999}])", "[{\"frame\": 1,", ""}) {
    // In turn: an unknown action, two numbers too large for a double, a file cut off in the
    // middle, and an empty one.
    std::ofstream(dir / "bad.json", std::ios::trunc) << text;
    const Outcome bad = Skybird("--headless --script " + Q(dir / "bad.json"));
    EXPECT_EQ(bad.code, 2) << text;
    EXPECT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 1) << text << ": " << bad.err;
    EXPECT_NE(bad.err.find("bad.json"), std::string::npos) << bad.err;
  }
}

TEST_F(DriverTest, PreferencesImportAndDumpRoundTrip) {
  std::ofstream(dir / "prefs.json") << R"({"Coins": 250, "UserName": "Cool Fox"})";
  const std::string data = " --data-dir " + Q(dir / "data");
  // Import and dump are separate processes, so the values must have gone through the store in the
  // data folder.
  ASSERT_EQ(Skybird("--prefs-import " + Q(dir / "prefs.json") + data).code, 0);
  const Outcome dump = Skybird("--prefs-dump" + data);
  ASSERT_EQ(dump.code, 0) << dump.err;
  const Json prefs = Json::parse(dump.out);
  EXPECT_EQ(prefs["Coins"], 250);
  EXPECT_EQ(prefs["UserName"], "Cool Fox");

  // A fraction for a whole-number preference, a number too large for a double, and a file cut off.
  // After each refusal the 250 imported earlier must still be there.
  for (const std::string text : {R"({"Coins": 2.5})", R"({"Coins": 1e400})", R"({"Coins": )"}) {
    std::ofstream(dir / "bad.json", std::ios::trunc) << text;
    const Outcome bad = Skybird("--prefs-import " + Q(dir / "bad.json") + data);
    EXPECT_EQ(bad.code, 2) << text << ": " << bad.err;
    EXPECT_EQ(Json::parse(Skybird("--prefs-dump" + data).out)["Coins"], 250);
  }
}

TEST_F(DriverTest, PreferencesDumpOfACorruptStoreFailsAndNamesTheCopyKept) {
  fs::create_directories(dir / "data");
  // Written before the program first starts in this folder, so it finds this text where its
  // database should be.
  std::ofstream(dir / "data" / "prefs.sqlite") << "this was never a database";
  const Outcome r = Skybird("--prefs-dump --data-dir " + Q(dir / "data"));
  EXPECT_EQ(r.code, 1);
  // The name is matched by its beginning, since what follows "corrupt-" is not fixed. Exactly one
  // copy must be kept, with its bytes unchanged, and the error must give its full path.
  std::vector<fs::path> kept;
  for (const auto& e : fs::directory_iterator(dir / "data"))
    if (e.path().filename().string().rfind("prefs.sqlite.corrupt-", 0) == 0)
      kept.push_back(e.path());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(Read(kept[0]), "this was never a database");
  EXPECT_NE(r.err.find("kept aside as " + kept[0].string()), std::string::npos) << r.err;
}

}  // namespace

// A content folder with a scene too deep, a bracket file or a file over the cap: the check names
// the file and exits 1, where a deep scene used to overflow the stack.
TEST_F(DriverTest, ContentCheckRefusesTooDeepAndTooLargeScenes) {
  // Each link opens an object and an array, so 12,500 links nest 25,000 levels inside the outer
  // two. All are closed again: the depth is the only fault.
  std::string chain = R"({"objects": [)";
  for (int i = 0; i < 12500; ++i) chain += R"({"name": "A", "children": [)";
  for (int i = 0; i < 12500; ++i) chain += "]}";
  chain += "]}";
  std::string big = R"({"objects": [)";
  // An entry takes 18 characters and a comma, so 500,000 of them make about 9.5 million bytes,
  // over the 8,388,608 of 8 MiB. The nesting is shallow, which leaves the size as the only reason
  // to refuse.
  for (int i = 0; i < 500000; ++i) big += std::string(i ? "," : "") + R"({"name": "Object"})";
  big += "]}";
  struct Case {
    const char* what;
    std::string scene;
    std::string says;
  };
  // Column 268 can be worked out: the opening {"objects": [ is 13 characters long and already two
  // levels deep, so the 255th bracket after it, at 13 + 255 = 268, opens level 257.
  const Case cases[] = {
      {"children 12,500 deep", chain, "scenes/Deep.json: nests deeper than 256 levels at line 1"},
      {"100,000 brackets",
       R"({"objects": [)" + std::string(100000, '[') + std::string(100000, ']') + "]}",
       "scenes/Deep.json: nests deeper than 256 levels at line 1, column 268"},
      {"a 9 MB scene", big, "scenes/Deep.json: larger than the 8 MiB a JSON file may hold"},
  };
  for (const Case& c : cases) {
    const fs::path copy = dir / "content";
    // The folder is left from the case before, and a recursive copy without an overwrite option
    // fails on files that already exist.
    fs::remove_all(copy);
    fs::copy(content, copy, fs::copy_options::recursive);
    // This adds a scene and leaves the others as they were, so the check must find the new file by
    // itself and count it as the one problem.
    std::ofstream(copy / "scenes" / "Deep.json") << c.scene;
    const Outcome r = Skybird("--check-content --content " + Q(copy));
    EXPECT_EQ(r.code, 1) << c.what;
    EXPECT_NE(r.err.find("1 problem(s) in"), std::string::npos)
        << c.what << ": " << r.err.substr(0, 300);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ": " << r.err.substr(0, 300);
  }
}

TEST_F(DriverTest, PrefsImportAndScriptsRefuseTooDeepFiles) {
  // Valid JSON again, 1,001 levels deep with the outer object, so both readers must refuse it for
  // its depth and not for its syntax.
  std::ofstream(dir / "deep.json")
      << "{\"a\": " + std::string(1000, '[') + std::string(1000, ']') + "}";
  // Both uses end with the flag that takes the file, so the same path can follow either. A bad
  // input file gives code 2 here, while the content check above gives 1.
  for (const std::string flag : {"--prefs-import", "--headless --script"}) {
    const Outcome r = Skybird(flag + " " + Q(dir / "deep.json") + " --data-dir " + Q(dir / "data"));
    EXPECT_EQ(r.code, 2) << flag;
    EXPECT_NE(r.err.find("deep.json"), std::string::npos) << flag << ": " << r.err;
    EXPECT_NE(r.err.find("nests deeper than 256 levels"), std::string::npos)
        << flag << ": " << r.err;
  }
}
