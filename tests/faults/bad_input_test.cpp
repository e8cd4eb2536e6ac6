// Bad input as the whole program meets it: each row damages the store, one stored profile value,
// a flag or a script, runs the skybird executable once, and checks its exit code, its message,
// what it kept aside and that every value stored before is still there.
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <string_view>

#include "tests/game/driver_test_env.h"

namespace {

/// A stored campaign of 31 levels, the first two with 3 and 2 stars.
std::string LevelsWithTwoWon() {
  // The result is JSON inside a text, as the profile stores it. It begins
  // {"levelsData":[{"levelNumber":1,"starsCount":3},{"levelNumber":2,"starsCount":2} and goes on
  // with 0 stars up to level 31.
  std::string text = R"({"levelsData":[)";
  for (int n = 1; n <= 31; ++n)
    text += (n > 1 ? "," : "") + std::string(R"({"levelNumber":)") + std::to_string(n) +
            R"(,"starsCount":)" +
            std::to_string(n == 1   ? 3
                           : n == 2 ? 2
                                    : 0) +
            "}";
  return text + "]}";
}

// The profile every row starts from: values a player has earned, none of them defaults, so a
// value rebuilt as for a new profile shows.
const Json kProfile = {
    {"Coins", 250},
    {"Record", 4200},
    {"HeightRecordKM", 3},
    {"UserName", "Cool Fox"},
    {"SelectedBirdIndex", 1},
    {"Music", 1},
    {"Sound", 0},
    {"LevelsData", LevelsWithTwoWon()},
    {"BirdsData", R"({"birds":[{"isOpened":true,"HpValue":1,"shotsValue":3,"powerValue":2},)"
                  R"({"isOpened":true,"HpValue":0,"shotsValue":1,"powerValue":0},)"
                  R"({"isOpened":false,"HpValue":0,"shotsValue":0,"powerValue":0}]})"}};

/// Every key of the prepared profile but those named.
std::vector<std::string> AllBut(std::initializer_list<std::string_view> damaged) {
  std::vector<std::string> keys;
  // A name that is not in the profile is simply not found, so AllBut({"Attempts"}) gives the same
  // nine keys as AllBut({}), while AllBut({"Coins"}) gives eight. The row tables call this while
  // they are being built, so kProfile has to stay defined above them.
  for (const auto& [key, value] : kProfile.items())
    if (std::find(damaged.begin(), damaged.end(), key) == damaged.end()) keys.push_back(key);
  return keys;
}

// Needed because the two types refer to each other: a row holds a function that takes a BadInput&,
// and BadInput derives from a template over Row.
class BadInput;

// One case of the table-driven test: how to do the damage, how to start the program, and what must
// hold afterwards. The test body reads nothing else about a case, so a new case is a new entry in
// one of the tables.
struct Row {
  // Becomes part of the test's name, so it may hold only letters and digits and must be unique
  // within its table.
  const char* name;
  /// Damages the row's copy of the prepared data folder (or writes its script); returns the
  /// damaged value the program must keep aside (file bytes or a stored value), or null.
  Json (*setup)(BadInput&);
  /// Flags after "--headless --seed N"; {dir} is the row's folder, {data} its data folder.
  std::string args;
  // In these tables 0 means the run went on in spite of the damage, 1 that something it was asked
  // for failed, and 2 that it was refused at the start. With 2 the store must also be unchanged to
  // the byte.
  int code;
  /// A distinctive part of the message on standard error; "" when no error may be logged.
  std::string message;
  /// Where the damaged value is kept: a file relative to the row's folder ("*" ends a name with
  /// a time stamp), or a key of the store; "" for nothing kept.
  std::string kept;
  /// Keys of the prepared profile that must hold their values after the run.
  std::vector<std::string> survive;
};

// Test names and failure messages show a row by its name.
void PrintTo(const Row& row, std::ostream* os) {
  *os << row.name;
}

// The placeholder stays in the text until the test runs, because the tables are built before any
// row has a folder.
const std::string kRun = "--frames 1 --data-dir {data}";
// Run as root, permission bits bind only without the capability to override them.
const std::string kWithoutOverride =
    ::geteuid() == 0
        ? "setpriv --inh-caps=-dac_override,-dac_read_search --bounding-set=-dac_override,"
          "-dac_read_search"
        : "";

// Each row works on its own copy of the prepared data folder. The setup helpers return the value
// they damaged, or null, so that a row's function can hand it straight on to the test body for
// comparison with what the program kept.
class BadInput : public DriverTest, public ::testing::WithParamInterface<Row> {
 public:
  using DriverTest::dir;
  using DriverTest::Read;
  /// Writes {KEY: VALUE} into the row's store and returns VALUE.
  Json Import(const std::string& key, const Json& value) {
    // The unnamed stream is closed at the end of the statement, so the whole file is on disk
    // before the program is started to read it.
    std::ofstream(dir / "import.json", std::ios::trunc) << Json{{key, value}}.dump();
    // Stored by the program's own import, so the bad value sits in the store just as a good one
    // would. Only this key is replaced; the rest of the prepared profile stays, and the rows count
    // on that.
    const Outcome r =
        Skybird("--prefs-import " + Q(dir / "import.json") + " --data-dir " + Q(data));
    EXPECT_EQ(r.code, 0) << r.err;
    return value;
  }
  /// Replaces the store file with TEXT and returns it.
  Json WriteStore(const std::string& text) {
    // Written in binary because the text may hold zero bytes. The Json value returned takes any
    // bytes as they are; the test reads them back with get, since dump would throw on bytes that
    // are not UTF-8.
    std::ofstream(store(), std::ios::binary | std::ios::trunc) << text;
    return text;
  }
  /// Writes FILE (relative to the content folder) into the row's copy of the content, made on
  /// first use; returns null.
  Json WriteContent(const std::string& file, const std::string& text) {
    const fs::path copy = dir / "content";
    // Copied only once, so a row can call this twice and have both files in the same copy, as the
    // self-nesting template does. The content folder itself is not changed.
    if (!fs::exists(copy)) fs::copy(content, copy, fs::copy_options::recursive);
    std::ofstream(copy / file, std::ios::trunc) << text;
    return nullptr;
  }
  /// Writes the row's script and returns null.
  Json WriteScript(const std::string& text) {
    // The name has to match the one in kScript, which is how the program is told where the script
    // is.
    std::ofstream(dir / "script.json", std::ios::trunc) << text;
    return nullptr;
  }
  static std::string RandomBytes(std::size_t n) {
    // The seed is fixed and the standard defines the output of this generator, so every run
    // damages the store with the same bytes.
    std::mt19937 gen(7);
    std::string bytes(n, '\0');
    for (char& c : bytes) c = static_cast<char>(gen() & 0xff);
    return bytes;
  }
  fs::path store() const { return data / "prefs.sqlite"; }

  fs::path data;
  /// Goes before the program (an environment setting, setpriv); {dir} is expanded.
  std::string prefix;

 protected:
  void SetUp() override {
    // The base class comes first, because the lines below need the row's folder dir.
    DriverTest::SetUp();
    data = dir / "data";
    // A row damages this copy and not the shared folder, which later rows start from.
    fs::copy(Prepared(), data, fs::copy_options::recursive);
  }
  void TearDown() override {
    // Write permission comes back before the base class tears down, since entries of a read-only
    // folder cannot be removed.
    AllowWrites(dir);
    DriverTest::TearDown();
  }

  std::string Expand(std::string text) const {
    // Replaces every occurrence, so "--frames 1 --data-dir {data}" gets the full path of the row's
    // data folder. The search starts again from the beginning each time, so a path must not itself
    // contain its placeholder or the loop would not end.
    for (const auto& [name, value] :
         {std::pair<std::string, std::string>{"{dir}", dir.string()}, {"{data}", data.string()}})
      for (std::size_t at; (at = text.find(name)) != std::string::npos;)
        text.replace(at, name.size(), value);
    return text;
  }
  static void AllowWrites(const fs::path& root) {
    // Errors are collected here and ignored instead of thrown: the function also runs during
    // tear-down, and a path that cannot be changed should not end the test with an exception.
    std::error_code ec;
    // The root is opened up before its contents, and it needs a call of its own because the
    // iterator below lists only what lies inside it.
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != decltype(it)();
         it.increment(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }

 private:
  /// A data folder holding the prepared profile after one run of the game, shared by every row
  /// (under ctest each row is a process of its own): a copy of it starts a row with the sounds
  /// already rendered. Made again for each build of the game, and in the build tree, where a
  /// rebuild sweeps it.
  fs::path Prepared() {
    const fs::path base = SKYBIRD_TEST_WORK_DIR;
    // The time the executable was last written marks the build. A new build gives a new folder
    // name, so a profile prepared by an older program is not picked up.
    const auto stamp = fs::last_write_time(SKYBIRD_BINARY).time_since_epoch().count();
    const fs::path ready = base / ("bad_input_profile_" + std::to_string(stamp));
    if (fs::is_directory(ready)) return ready;
    // Prepared inside the row's own folder, under a name no other row uses, so a half-made profile
    // is not visible to the others.
    const fs::path making = dir / "prepared";
    std::ofstream(dir / "profile.json") << kProfile.dump();
    const Outcome imported =
        Skybird("--prefs-import " + Q(dir / "profile.json") + " --data-dir " + Q(making));
    EXPECT_EQ(imported.code, 0) << imported.err;
    // The import alone only fills the store. This run lets the game create whatever else it makes
    // on a first start, so that the rows need not repeat that work.
    const Outcome ran = Skybird("--headless --seed 7 --frames 1 --data-dir " + Q(making));
    EXPECT_EQ(ran.code, 0) << ran.err;
    // Whole or not at all: another row may be making the same folder at the same time.
    std::error_code ec;
    // Renaming puts the finished folder in place in one step. It fails if another row got there
    // first, or if the two folders lie on different file systems; neither is an error here.
    fs::rename(making, ready, ec);
    // Only the row whose rename succeeded clears away the folders of earlier builds, and it skips
    // the one it has just put there.
    if (!ec)
      for (const auto& e : fs::directory_iterator(base, ec))
        if (e.path() != ready && e.path().filename().string().rfind("bad_input_profile_", 0) == 0)
          fs::remove_all(e.path(), ec);
    // The shared folder is preferred, whoever made it. If there is none, this row goes on with the
    // one it prepared for itself.
    return fs::is_directory(ready) ? ready : making;
  }
};

TEST_P(BadInput, Row) {
  const Row& row = GetParam();
  // Rows about flags have no setup function, and their damage is null.
  const Json damage = row.setup ? row.setup(*this) : Json();
  // Read after the setup, so the comparison below is with the store as the row left it and not
  // with the prepared one.
  const std::string storeBefore = Read(store());
  // The row's own flags come after the fixed ones. A row that passes --seed -1 therefore gives the
  // seed a second time, and it is this later value that has to be refused.
  const Outcome r = Skybird("--headless --seed 7 " + Expand(row.args), Expand(prefix));
  // Done straight after the run: the checks below start the program again on the same folder and
  // must not meet the permissions a row took away.
  AllowWrites(dir);

  EXPECT_EQ(r.code, row.code) << r.err;
  // The zero-length store takes this branch: SQLite treats an empty file as an empty database, so
  // there is no damage to report.
  if (row.message.empty()) {
    EXPECT_EQ(r.err.find("error:"), std::string::npos) << r.err;
  } else {
    EXPECT_NE(r.err.find(row.message), std::string::npos) << r.err;
  }
  // A refused run is refused before it touches the profile.
  if (row.code == 2) {
    EXPECT_EQ(Read(store()), storeBefore) << "a refused run wrote the store";
  }

  // A slash tells a file from a key: "data/prefs.sqlite.corrupt-*" is looked for on disk,
  // "Coins.corrupt" in the store. A file that a row wants checked must therefore be given with a
  // folder in front.
  if (!row.kept.empty() && row.kept.find('/') != std::string::npos) {
    std::vector<fs::path> found;
    const fs::path wanted = dir / row.kept;
    if (row.kept.back() == '*') {
      const std::string name = wanted.filename().string();
      // Without the star, "prefs.sqlite.corrupt-*" becomes the start that a file name must have,
      // and whatever time stamp follows is accepted.
      const std::string start = name.substr(0, name.size() - 1);
      for (const auto& e : fs::directory_iterator(wanted.parent_path()))
        if (e.path().filename().string().rfind(start, 0) == 0) found.push_back(e.path());
    } else if (fs::exists(wanted)) {
      found.push_back(wanted);
    }
    // Exactly one: none would mean that the damaged data was lost, and two that it was set aside
    // more than once.
    ASSERT_EQ(found.size(), 1u) << "kept aside as " << row.kept;
    // Compared byte for byte. The setup of a row that names a file must return a text, because get
    // throws on null.
    EXPECT_EQ(Read(found[0]), damage.get<std::string>()) << found[0];
  }
  const bool keptKey = !row.kept.empty() && row.kept.find('/') == std::string::npos;
  if (keptKey || !row.survive.empty()) {
    // The program's own dump reads the store back, in a new process, so the check covers what
    // reached the disk. Rows that expect neither a kept key nor surviving values skip this extra
    // run.
    const Outcome dumped = Skybird("--prefs-dump --data-dir " + Q(data));
    ASSERT_EQ(dumped.code, 0) << dumped.err;
    const Json after = Json::parse(dumped.out);
    if (keptKey) {
      // Checked first because after is const, and reading a missing key from a const Json with []
      // is undefined.
      ASSERT_TRUE(after.contains(row.kept)) << after.dump(1);
      // The type counts as well as the value: the number 7 must be kept as a number, and "lots" as
      // a text.
      EXPECT_EQ(after[row.kept], damage);
    }
    // A missing key reads as null, which differs from every value in the profile, so a lost value
    // fails here under its own name.
    for (const std::string& key : row.survive)
      EXPECT_EQ(after.value(key, Json()), kProfile[key]) << key;
  }
}

// Gives readable names such as Store/BadInput.Row/Truncated in place of numbers, so one row can be
// picked with a filter.
std::string RowName(const ::testing::TestParamInfo<Row>& info) {
  return info.param.name;
}

// --- The preferences store and its folder ------------------------------------------------------

const Row kStoreRows[] = {
    {"Truncated",
     [](BadInput& t) { return t.WriteStore(t.Read(t.store()).substr(0, 4096)); },
     kRun,
     0,
     "is unusable (database disk image is malformed); moved it to",
     "data/prefs.sqlite.corrupt-*",
     {}},
    {"ZeroLength", [](BadInput& t) { return t.WriteStore(""); }, kRun, 0, "", "", {}},
    {"RandomBytes",
     [](BadInput& t) { return t.WriteStore(BadInput::RandomBytes(8192)); },
     kRun,
     0,
     "is unusable (not a database file); moved it to",
     "data/prefs.sqlite.corrupt-*",
     {}},
    {"RandomBytesAfterTheHeader",
     [](BadInput& t) {
       // The length has to be given: the header is 15 characters and a zero byte, and a string
       // made from the literal alone would stop before the zero. The file then looks like a
       // database at the start and turns to noise after it.
       return t.WriteStore(std::string("SQLite format 3\0", 16) + BadInput::RandomBytes(8192));
     },
     kRun,
     0,
     "is unusable (",
     "data/prefs.sqlite.corrupt-*",
     {}},
    {"AText",
     [](BadInput& t) { return t.WriteStore("Coins=250\nUserName=Cool Fox\n"); },
     kRun,
     0,
     "is unusable (not a database file); moved it to",
     "data/prefs.sqlite.corrupt-*",
     {}},
    {"ADirectoryInItsPlace",
     [](BadInput& t) -> Json {
       // The file has to go first, because a folder cannot be created under a name that is taken.
       fs::remove(t.store());
       fs::create_directory(t.store());
       // A file inside makes it possible to see that the program left the folder alone: the row's
       // kept path is this very file, with its text unchanged.
       std::ofstream(t.store() / "notes.txt") << "mine";
       return "mine";
     },
     kRun,
     0,
     "cannot be read (it is not a file); the game runs on defaults",
     "data/prefs.sqlite/notes.txt",
     {}},
    {"ReadOnlyDataFolder",
     [](BadInput& t) -> Json {
       for (const auto& e : fs::recursive_directory_iterator(t.data))
         fs::permissions(e.path(),
                         fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                         fs::perm_options::remove);
       // The folder itself is not among the entries visited above. Left writable, it would still
       // let the program create new files beside the store.
       fs::permissions(t.data,
                       fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                       fs::perm_options::remove);
       // Empty for an ordinary user, who is bound by the permissions anyway. Root would write in
       // spite of them, so there the program is started without that power.
       t.prefix = kWithoutOverride;
       return nullptr;
     },
     kRun, 0, "could not write (attempt to write a readonly database); ", "", AllBut({})},
    {"DataFolderIsAFile",
     [](BadInput& t) -> Json {
       // The row passes no --data-dir, so the program falls back to the folder under
       // XDG_DATA_HOME. A plain file already has the name it needs there, so the folder cannot be
       // made.
       fs::create_directories(t.dir / "xdg");
       std::ofstream(t.dir / "xdg" / "skybird") << "not a folder";
       t.prefix = "env XDG_DATA_HOME={dir}/xdg";
       // The same text as in the file, and kept names that file: it must still be there,
       // unchanged, after the run.
       return "not a folder";
     },
     "--frames 1",
     0,
     "cannot be created (Not a directory); the profile is kept in",
     "xdg/skybird",
     {}},
    // The preferences commands on the same damage: a failure is said and exits 1.
    {"DumpOfADirectoryInItsPlace",
     [](BadInput& t) -> Json {
       // With the same damage the game itself runs on defaults and exits with 0. A dump has
       // nothing to show in its place, so it has to fail.
       fs::remove(t.store());
       fs::create_directory(t.store());
       return nullptr;
     },
     "--prefs-dump --data-dir {data}",
     1,
     "cannot be read",
     "",
     {}},
    {"DumpWhereTheDataFolderIsAFile",
     [](BadInput& t) -> Json {
       fs::create_directories(t.dir / "xdg");
       std::ofstream(t.dir / "xdg" / "skybird") << "not a folder";
       t.prefix = "env XDG_DATA_HOME={dir}/xdg";
       // The file in the way is compared after this command too, so a dump may not replace it to
       // get its folder.
       return "not a folder";
     },
     "--prefs-dump",
     1,
     "cannot be created (Not a directory)",
     "xdg/skybird",
     {}},
    {"ImportWhereTheDataFolderIsAFile",
     [](BadInput& t) -> Json {
       fs::create_directories(t.dir / "xdg");
       std::ofstream(t.dir / "xdg" / "skybird") << "not a folder";
       // The input lies outside the blocked folder, so it can be read and the only thing that can
       // fail is the place to write to.
       std::ofstream(t.dir / "in.json") << R"({"Coins": 900})";
       t.prefix = "env XDG_DATA_HOME={dir}/xdg";
       return "not a folder";
     },
     "--prefs-import {dir}/in.json",
     1,
     "cannot be created (Not a directory)",
     "xdg/skybird",
     {}},
    {"ImportIntoAReadOnlyStore",
     [](BadInput& t) -> Json {
       // Only the store file loses its write permission here; the folder around it stays writable,
       // unlike in the row for a read-only data folder.
       fs::permissions(t.store(),
                       fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                       fs::perm_options::remove);
       // The profile holds 250 coins, and all nine of its keys must survive. Finding 900
       // afterwards would show that the refused import had been written in part.
       std::ofstream(t.dir / "in.json") << R"({"Coins": 900})";
       t.prefix = kWithoutOverride;
       return nullptr;
     },
     "--prefs-import {dir}/in.json --data-dir {data}", 1, "could not write the preferences store",
     "", AllBut({})},
    {"ImportIntoACorruptStore",
     [](BadInput& t) {
       std::ofstream(t.dir / "in.json") << R"({"Coins": 900})";
       // The old store is overwritten here, so the prepared profile is gone before the program
       // starts. That is why this row lists no surviving keys and asks only that the garbage is
       // kept.
       return t.WriteStore("garbage");
     },
     "--prefs-import {dir}/in.json --data-dir {data}",
     0,
     "moved it to",
     "data/prefs.sqlite.corrupt-*",
     {}},
};
INSTANTIATE_TEST_SUITE_P(Store, BadInput, ::testing::ValuesIn(kStoreRows), RowName);

// --- Stored profile values ---------------------------------------------------------------------

std::string Deep(std::size_t levels) {
  // Deep(2) is [[]]. With 100000 levels the value is small, only 200000 characters, but deep
  // enough to use up the stack of code that calls itself for each level.
  return std::string(levels, '[') + std::string(levels, ']');
}

// Each row stores one bad value, and most expect it back under the same key with ".corrupt" added
// while the other keys keep their values. Exceptions show in the entries: a bad Record leaves the
// height record unchecked too, a bad selected bird is only reported, and Entries is no key of the
// prepared profile, so all nine keys must survive.
const Row kProfileRows[] = {
    {"LevelsUnparseable",
     [](BadInput& t) { return t.Import("LevelsData", R"({"levelsData": [1,)"); }, kRun, 0,
     R"("LevelsData" cannot be read (not valid JSON); it is kept as "LevelsData.corrupt")",
     "LevelsData.corrupt", AllBut({"LevelsData"})},
    {"LevelsWithoutTheirList",
     [](BadInput& t) { return t.Import("LevelsData", R"({"levels": []})"); }, kRun, 0,
     R"(cannot be read (it has no "levelsData" list))", "LevelsData.corrupt",
     AllBut({"LevelsData"})},
    {"LevelsListOfTheWrongType",
     [](BadInput& t) { return t.Import("LevelsData", R"({"levelsData": "all of them"})"); }, kRun,
     0, R"(("levelsData" is not a list))", "LevelsData.corrupt", AllBut({"LevelsData"})},
    {"LevelNumberOfTheWrongType",
     [](BadInput& t) {
       // Records are counted from 0 in these messages, while the level numbers themselves start at
       // 1.
       return t.Import("LevelsData",
                       R"({"levelsData": [{"levelNumber": "one", "starsCount": 3}]})");
     },
     kRun, 0, R"((level record 0: "levelNumber" is "one", not a whole number))",
     "LevelsData.corrupt", AllBut({"LevelsData"})},
    {"LevelsHugeNumber",
     [](BadInput& t) {
       // 1e300 still fits a double, so it parses and is refused as not being a whole number.
       // 1e400, used for the birds below, does not fit, and there the whole text is refused as
       // invalid JSON.
       return t.Import("LevelsData",
                       R"({"levelsData": [{"levelNumber": 1, "starsCount": 1e300}]})");
     },
     kRun, 0, R"("starsCount" is 1e+300, not a whole number)", "LevelsData.corrupt",
     AllBut({"LevelsData"})},
    {"LevelsNegativeStars",
     [](BadInput& t) {
       return t.Import("LevelsData", R"({"levelsData": [{"levelNumber": 1, "starsCount": -3}]})");
     },
     kRun, 0, "star count -3 is outside 0 to 3", "LevelsData.corrupt", AllBut({"LevelsData"})},
    {"LevelsNumberOutOfRange",
     [](BadInput& t) {
       // The number and the stars are of the right type, so only the check against the 31 levels
       // can catch this record.
       return t.Import("LevelsData", R"({"levelsData":[{"levelNumber":99,"starsCount":3}]})");
     },
     kRun, 0, "level numbers outside 1 to 31 (99) are dropped", "LevelsData.corrupt",
     AllBut({"LevelsData"})},
    {"LevelsDeepNesting",
     [](BadInput& t) { return t.Import("LevelsData", R"({"levelsData": )" + Deep(100000) + "}"); },
     kRun, 0, "level record 0 is not an object", "LevelsData.corrupt", AllBut({"LevelsData"})},
    {"LevelsANumber", [](BadInput& t) { return t.Import("LevelsData", 7); }, kRun, 0,
     R"("LevelsData" cannot be read (it is not a text))", "LevelsData.corrupt",
     AllBut({"LevelsData"})},
    {"BirdsUnparseable", [](BadInput& t) { return t.Import("BirdsData", R"({"birds": [{)"); }, kRun,
     0, R"("BirdsData" cannot be read (not valid JSON); it is kept as "BirdsData.corrupt")",
     "BirdsData.corrupt", AllBut({"BirdsData"})},
    {"BirdsWithoutTheirList",
     [](BadInput& t) { return t.Import("BirdsData", R"({"selected": 1})"); }, kRun, 0,
     R"(cannot be read (it has no "birds" list))", "BirdsData.corrupt", AllBut({"BirdsData"})},
    {"BirdsListOfTheWrongType",
     [](BadInput& t) { return t.Import("BirdsData", R"({"birds": {"isOpened": true}})"); }, kRun, 0,
     R"(("birds" is not a list))", "BirdsData.corrupt", AllBut({"BirdsData"})},
    {"BirdOpenedOfTheWrongType",
     [](BadInput& t) { return t.Import("BirdsData", R"({"birds": [{"isOpened": "yes"}]})"); }, kRun,
     0, R"((bird record 0: "isOpened" is "yes", not true or false))", "BirdsData.corrupt",
     AllBut({"BirdsData"})},
    {"BirdsNotAnObject", [](BadInput& t) { return t.Import("BirdsData", "[1, 2, 3]"); }, kRun, 0,
     "(not a JSON object)", "BirdsData.corrupt", AllBut({"BirdsData"})},
    {"BirdsHugeLevel",
     [](BadInput& t) {
       // The largest signed 32-bit value: it is read as a whole number and fails only on the range
       // 0 to 1. The second bird is open because the profile has index 1 selected, and that
       // selection must survive.
       return t.Import(
           "BirdsData",
           R"({"birds": [{"isOpened": true, "HpValue": 2147483647}, {"isOpened": true}]})");
     },
     kRun, 0, "bird 0's hit-point level 2147483647 is outside 0 to 1", "BirdsData.corrupt",
     AllBut({"BirdsData"})},
    {"BirdsNumberPastTheDoubles",
     [](BadInput& t) { return t.Import("BirdsData", R"({"birds": [{"HpValue": 1e400}]})"); }, kRun,
     0, R"("BirdsData" cannot be read (not valid JSON))", "BirdsData.corrupt",
     AllBut({"BirdsData"})},
    {"BirdsNegativeLevel",
     [](BadInput& t) {
       // Only the lower bound is tested here: the type is right, and the levels that are left out
       // are not what the message complains about.
       return t.Import("BirdsData",
                       R"({"birds": [{"isOpened": true, "shotsValue": -5}, {"isOpened": true}]})");
     },
     kRun, 0, "bird 0's ammunition level -5 is outside 0 to 5", "BirdsData.corrupt",
     AllBut({"BirdsData"})},
    {"BirdsDeepNesting",
     [](BadInput& t) { return t.Import("BirdsData", R"({"birds": )" + Deep(100000) + "}"); }, kRun,
     0, "bird record 0 is not an object", "BirdsData.corrupt", AllBut({"BirdsData"})},
    {"NegativeCoins", [](BadInput& t) { return t.Import("Coins", -5); }, kRun, 0,
     R"("Coins" (-5) is not a count of 0 or more; it is kept as "Coins.corrupt")", "Coins.corrupt",
     AllBut({"Coins"})},
    {"CoinsAText", [](BadInput& t) { return t.Import("Coins", "lots"); }, kRun, 0,
     R"("Coins" (a text) is not a count of 0 or more)", "Coins.corrupt", AllBut({"Coins"})},
    {"NegativeRecord", [](BadInput& t) { return t.Import("Record", -1); }, kRun, 0,
     R"("Record" (-1) is not a count of 0 or more)", "Record.corrupt",
     AllBut({"Record", "HeightRecordKM"})},
    {"HeightRecordAText", [](BadInput& t) { return t.Import("HeightRecordKM", "high"); }, kRun, 0,
     R"("HeightRecordKM" (a text) is not a height)", "HeightRecordKM.corrupt",
     AllBut({"HeightRecordKM"})},
    {"SelectedBirdPastTheList", [](BadInput& t) { return t.Import("SelectedBirdIndex", 99); }, kRun,
     0, "the stored selected bird 99 does not exist", "", AllBut({"SelectedBirdIndex"})},
    {"MusicSwitchAText", [](BadInput& t) { return t.Import("Music", "on"); }, kRun, 0,
     R"("Music" (a text) is not 0 or 1; it is kept as "Music.corrupt")", "Music.corrupt",
     AllBut({"Music"})},
    {"SoundSwitchOutOfRange", [](BadInput& t) { return t.Import("Sound", 7); }, kRun, 0,
     R"("Sound" (7) is not 0 or 1)", "Sound.corrupt", AllBut({"Sound"})},
    {"NegativeEntries", [](BadInput& t) { return t.Import("Entries", -4); }, kRun, 0,
     R"("Entries" (-4) is not a count of 0 or more)", "Entries.corrupt", AllBut({})},
    // Read when a level starts: the count of attempts that decides on the first attempts' hint.
    {"NegativeAttempts", [](BadInput& t) { return t.Import("Attempts", -4); },
     "--scene Level1 --frames 30 --data-dir {data}", 0,
     R"("Attempts" (-4) is not a count of 0 or more)", "Attempts.corrupt", AllBut({"Attempts"})},
};
INSTANTIATE_TEST_SUITE_P(Profile, BadInput, ::testing::ValuesIn(kProfileRows), RowName);

// --- Flags -------------------------------------------------------------------------------------

const Row kFlagRows[] = {
    {"FrameTimeNotANumber", nullptr, "--dt nan " + kRun, 2, "--dt", "", AllBut({})},
    {"SecondsPastTheLimit", nullptr, "--seconds 1e300 --data-dir {data}", 2, "--seconds", "",
     AllBut({})},
    {"FramesPastTheRange", nullptr, "--frames 99999999999999999999 --data-dir {data}", 2,
     "--frames", "", AllBut({})},
    {"NoSuchScene", nullptr, "--scene NoSuchScene " + kRun, 2, "no scene named 'NoSuchScene'", "",
     AllBut({})},
    {"SeedBelowZero", nullptr, "--seed -1 " + kRun, 2, "--seed", "", AllBut({})},
    {"DataFolderIsAFile",
     [](BadInput& t) -> Json {
       // The file is put in a folder of its own so that its path holds a slash. The test then
       // looks for it on disk and checks that its text is unchanged, instead of searching the
       // store for a key.
       fs::create_directories(t.dir / "in");
       std::ofstream(t.dir / "in" / "a_file") << "mine";
       return "mine";
     },
     "--frames 1 --data-dir {dir}/in/a_file",
     2,
     "is not a folder",
     "in/a_file",
     {}},
    {"UnknownFlag", nullptr, "--fly " + kRun, 2, "--fly", "", AllBut({})},
    {"LanguageNotACode", nullptr, "--lang German " + kRun, 2,
     "--lang must be a language code with an optional script or region, such as de, pt-BR or "
     "zh-Hant, not 'German'",
     "", AllBut({})},
    {"LanguageEmpty", nullptr, "--lang '' " + kRun, 2, "--lang needs a value", "", AllBut({})},
    // Outputs that fail at the end of a run fail the run.
    {"DumpOnAFullDisk", nullptr, "--dump /dev/full " + kRun, 1, "cannot write dump '/dev/full'", "",
     AllBut({})},
    {"ScreenshotOnAFullDisk", nullptr, "--screenshot /dev/full " + kRun, 1,
     "cannot write screenshot '/dev/full'", "", AllBut({})},
    {"BotReportOnAFullDisk", nullptr, "--bot --bot-report /dev/full --scene Level1 " + kRun, 1,
     "output could not be written (--bot-report /dev/full;", "", AllBut({})},
    {"RecordingOnAFullDisk", nullptr, "--record /dev/full " + kRun, 1,
     "output could not be written (--record /dev/full;", "", AllBut({})},
};
// The prefixes also keep equal row names apart: both this table and the one for the store have a
// DataFolderIsAFile. In the rows above, /dev/full can be opened like any file but fails every
// write with "no space left", which stands for a full disk.
INSTANTIATE_TEST_SUITE_P(Flags, BadInput, ::testing::ValuesIn(kFlagRows), RowName);

// --- Script steps ------------------------------------------------------------------------------

const std::string kScript = "--script {dir}/script.json --data-dir {data}";

// There are two kinds of row. A script that is wrong in itself is refused with 2 before anything
// is played. A step that reads well but names something absent, or gives a value that does not
// fit, is found only when it is carried out, and makes the finished run exit with 1.
const Row kScriptRows[] = {
    {"UnknownStep", [](BadInput& t) { return t.WriteScript(R"([{"frame": 1, "do": "fly"}])"); },
     kScript, 2, R"(step 1: unknown "do": "fly")", "", AllBut({})},
    {"NotAList", [](BadInput& t) { return t.WriteScript(R"({"frame": 1, "do": "back"})"); },
     kScript, 2, "expected a JSON array of steps", "", AllBut({})},
    {"MissingMember",
     [](BadInput& t) { return t.WriteScript(R"([{"frame": 1, "do": "key", "key": "Space"}])"); },
     kScript, 2, R"(step 1: "key" needs "down")", "", AllBut({})},
    {"MemberOfTheWrongType",
     [](BadInput& t) { return t.WriteScript(R"([{"frame": 0, "do": "dt", "dt": -1}])"); }, kScript,
     2, R"("dt" must be a number of seconds > 0)", "", AllBut({})},
    {"FrameTimeOverASecond",
     [](BadInput& t) { return t.WriteScript(R"([{"frame": 0, "do": "dt", "dt": 30}])"); }, kScript,
     2, R"("dt" must be a number of seconds > 0 and at most 1)", "", AllBut({})},
    {"UnknownKeyName",
     [](BadInput& t) {
       // A misspelt name is refused while the script is read, so it cannot pass unnoticed as a key
       // press that does nothing.
       return t.WriteScript(R"([{"frame": 1, "do": "key", "key": "Spce", "down": true}])");
     },
     kScript, 2, R"(step 1: "key" 'Spce' is no key name)", "", AllBut({})},
    {"UnknownPadButton",
     [](BadInput& t) {
       return t.WriteScript(R"([{"frame": 1, "do": "pad", "button": "triangle", "down": true}])");
     },
     kScript, 2, R"(step 1: "button" "triangle" is no game controller button)", "", AllBut({})},
    {"PadButtonWithoutDown",
     [](BadInput& t) { return t.WriteScript(R"([{"frame": 1, "do": "pad", "button": "a"}])"); },
     kScript, 2, R"(a pad step gives "button" with "down", "axis" with "value", or "removed")", "",
     AllBut({})},
    {"ObjectAndPoint",
     [](BadInput& t) {
       // Each of the two would be enough to say where to press. Together they could disagree, so
       // the step is refused instead of one of them winning.
       return t.WriteScript(R"([{"frame": 1, "do": "press", "object": "Bird", "at": [1, 2]}])");
     },
     kScript, 2, R"(give exactly one of "object" and "at")", "", AllBut({})},
    {"NegativeFrame", [](BadInput& t) { return t.WriteScript(R"([{"frame": -1, "do": "back"}])"); },
     kScript, 2, R"("frame" must be a whole number >= 0)", "", AllBut({})},
    {"LaunchNotFirst",
     [](BadInput& t) {
       // Steps are counted from 1 in the messages, so the second entry is step 2. The first step
       // is valid, which leaves the position of "launch" as the only fault.
       return t.WriteScript(R"([{"frame": 0, "do": "back"}, {"frame": 1, "do": "launch"}])");
     },
     kScript, 2, R"(step 2: "launch" can only be the first step)", "", AllBut({})},
    // Steps that can only fail while the run plays: logged, the run goes on, and it fails.
    {"SetOnNoObject",
     [](BadInput& t) {
       // Two raw strings side by side are joined into one text, so together they form a single
       // step.
       return t.WriteScript(R"([{"frame": 1, "do": "set", "object": "NoSuchThing",)"
                            R"( "component": "Data", "field": "coins", "value": 5}])");
     },
     kScript, 1, "script step 1 (set): no object at path 'NoSuchThing'", "", AllBut({})},
    {"CallOfNoOperation",
     [](BadInput& t) {
       // Object and component both exist here, so the lookup gets as far as the operation before
       // it fails.
       return t.WriteScript(R"([{"frame": 1, "do": "call", "object": "Data",)"
                            R"( "component": "Data", "operation": "Explode"}])");
     },
     kScript, 1, "script step 1 (call): Data has no operation 'Explode'", "", AllBut({})},
    {"SetOfTheWrongType",
     [](BadInput& t) {
       // All keys must survive, so the stored coins have to be 250 still after the text was
       // refused.
       return t.WriteScript(R"([{"frame": 1, "do": "set", "object": "Data",)"
                            R"( "component": "Data", "field": "coins", "value": "many"}])");
     },
     kScript, 1, "script step 1 (set): ", "", AllBut({})},
};
INSTANTIATE_TEST_SUITE_P(Script, BadInput, ::testing::ValuesIn(kScriptRows), RowName);

// --- Content ------------------------------------------------------------------------------------

// A run opens the damaged scene (the game goes on with what loads, and says what did not); the
// check names the file and the object and fails.
const std::string kPlay = "--frames 3 --data-dir {data} --content {dir}/content --scene ";
// The content folder named here is the copy that WriteContent makes, so a row using these flags
// has to call it in its setup or the folder will not exist.
const std::string kCheck = "--check-content --data-dir {data} --content {dir}/content";

Json TruncatedLevel(BadInput& t) {
  // Read from the original content folder, since the row's copy is not made until WriteContent is
  // called.
  const std::string level = t.Read(fs::path(SKYBIRD_TEST_CONTENT_DIR) / "scenes" / "Level1.json");
  // Half the file is lost, so the text breaks off with its outer object still open and cannot be
  // parsed.
  return t.WriteContent("scenes/Level1.json", level.substr(0, level.size() / 2));
}
Json MissingSprite(BadInput& t) {
  // The scene is replaced as a whole by one object, so the missing sprite is the only thing in it
  // that can be reported.
  return t.WriteContent("scenes/Sandbox.json",
                        R"({"objects": [{"name": "A", "components": )"
                        R"([{"$type": "SpriteRenderer", "sprite": "sprites/nope"}]}]})");
}
Json MissingTemplate(BadInput& t) {
  // The object has no name of its own. The check reports it under the name of the template, which
  // is why the expected message speaks of object 'NoSuchTemplate'.
  return t.WriteContent("scenes/Sandbox.json", R"({"objects": [{"template": "NoSuchTemplate"}]})");
}
Json SelfNestingTemplate(BadInput& t) {
  // The template lists itself as a child, so building it without a check would never end. The
  // scene's object is called A, which gives the path 'A/Loop' in the expected message.
  t.WriteContent("templates/Loop.json", R"({"name": "Loop", "children": [{"template": "Loop"}]})");
  return t.WriteContent("scenes/Sandbox.json",
                        R"({"objects": [{"template": "Loop", "name": "A"}]})");
}
// Chain(2) is {"name": "A", "children": [{"name": "A", "children": []}]}. Each level adds an
// object and a list, so the JSON nests twice as deep as the number given.
std::string Chain(std::size_t levels) {
  std::string text;
  for (std::size_t i = 0; i < levels; ++i) text += R"({"name": "A", "children": [)";
  for (std::size_t i = 0; i < levels; ++i) text += "]}";
  return text;
}

// Several kinds of damage appear twice, once played and once checked. A missing sprite or template
// lets the game go on and exit with 0, while the check fails with 1 on the same files. A scene
// that cannot be read at all fails both.
const Row kContentRows[] = {
    // A level that cannot be read builds nothing: the run it was asked for cannot happen.
    {"TruncatedScene", TruncatedLevel, kPlay + "Level1", 1,
     "the scene 'Level1' cannot be read: scenes/Level1.json: not valid JSON at line", "",
     AllBut({})},
    {"SceneNumberPastTheLargest",
     [](BadInput& t) {
       const std::string level =
           t.Read(fs::path(SKYBIRD_TEST_CONTENT_DIR) / "scenes" / "Level1.json");
       // Puts one more member right after the opening brace and leaves the rest of the level as it
       // was, so the number, which is too large for a double, is the only damage.
       return t.WriteContent("scenes/Level1.json",
                             "{\"x\": 1e400, " + level.substr(level.find('{') + 1));
     },
     kPlay + "Level1", 1, "the scene 'Level1' cannot be read: scenes/Level1.json", "", AllBut({})},
    {"TruncatedSceneChecked", TruncatedLevel, kCheck, 1,
     "scenes/Level1.json: not valid JSON at line", "", AllBut({})},
    {"MissingSprite", MissingSprite, kPlay + "Sandbox", 0, "sprite 'sprites/nope': no file", "",
     AllBut({})},
    {"MissingSpriteChecked", MissingSprite, kCheck, 1,
     "scenes/Sandbox.json: object 'A': component 'SpriteRenderer' field 'sprite': asset "
     "'sprites/nope'",
     "", AllBut({})},
    {"MissingTemplate", MissingTemplate, kPlay + "Sandbox", 0,
     "field 'template': no template named 'NoSuchTemplate'", "", AllBut({})},
    {"MissingTemplateChecked", MissingTemplate, kCheck, 1,
     "scenes/Sandbox.json: object 'NoSuchTemplate': field 'template': no template named", "",
     AllBut({})},
    {"SelfNestingTemplate", SelfNestingTemplate, kPlay + "Sandbox", 0,
     "templates/Loop.json: object 'A/Loop': template 'Loop' contains itself", "", AllBut({})},
    {"SelfNestingTemplateChecked", SelfNestingTemplate, kCheck, 1,
     "template 'Loop' contains itself", "", AllBut({})},
    {"SceneNested100000Deep",
     [](BadInput& t) {
       // Here the depth is in the scene file itself, so nothing of it can be built and the run
       // fails.
       return t.WriteContent("scenes/Sandbox.json", R"({"objects": [)" + Chain(100000) + "]}");
     },
     kPlay + "Sandbox", 1, "scenes/Sandbox.json: nests deeper than 256 levels", "", AllBut({})},
    {"TemplateNested100000Deep",
     [](BadInput& t) {
       // The same depth in a template costs only the object that uses it: the scene still opens
       // and the run exits with 0.
       t.WriteContent("templates/Deep.json", Chain(100000));
       return t.WriteContent("scenes/Sandbox.json", R"({"objects": [{"template": "Deep"}]})");
     },
     kPlay + "Sandbox", 0, "templates/Deep.json: nests deeper than 256 levels", "", AllBut({})},
    {"FiftyMegabyteScene",
     [](BadInput& t) {
       // The start of a scene, then zeros to 50 MB: the size alone must refuse it, unread.
       t.WriteContent("scenes/Sandbox.json", R"({"objects": [)");
       // The file must exist already, which the call above sees to. Growing it fills the rest with
       // zeros, so no 50 MB text has to be built in memory; 50u << 20 is 52428800 bytes, well over
       // the limit of 8388608.
       fs::resize_file(t.dir / "content" / "scenes" / "Sandbox.json", 50u << 20);
       return Json();
     },
     kPlay + "Sandbox", 1, "scenes/Sandbox.json: larger than the 8 MiB a JSON file may hold", "",
     AllBut({})},
};
INSTANTIATE_TEST_SUITE_P(Content, BadInput, ::testing::ValuesIn(kContentRows), RowName);

}  // namespace
