// Broken store files: moved aside and kept (never overwritten), a fresh store started, and a
// file that could not be read is never written over.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <map>
#include <thread>

#include "engine/storage/move_aside.h"
#include "engine/storage/prefs_store.h"
#include "storage_raw_db.h"
#include "storage_scratch_dir.h"

namespace {

using eng::PrefsStore;
using skybird_test::LogHas;
using skybird_test::RawExec;
using skybird_test::RawRows;
using skybird_test::ReadFile;
using skybird_test::ScratchDir;
using skybird_test::WriteFile;
namespace fs = std::filesystem;

constexpr const char* kOurTable =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, ivalue INTEGER, "
    "svalue TEXT);";

std::vector<fs::path> MovedAside(const ScratchDir& dir) {
  std::vector<fs::path> out;
  for (const std::string& name : dir.List())
    if (name.rfind("prefs.sqlite.corrupt-", 0) == 0 && name.find("-journal") == std::string::npos)
      out.push_back(dir / name);
  return out;
}

// How a store file can be unusable. Each maker leaves a file at the path.
struct Broken {
  const char* name;
  void (*make)(const fs::path& file);
};

const Broken kBroken[] = {
    {"garbage bytes",
     [](const fs::path& f) { WriteFile(f, std::string(3000, 'x') + "not a database"); }},
    {"a database of another program",
     [](const fs::path& f) { RawExec(f, "CREATE TABLE scores (name TEXT, points INTEGER);"); }},
    {"a later layout version",
     [](const fs::path& f) { RawExec(f, std::string(kOurTable) + "PRAGMA user_version = 7;"); }},
    {"our version with another table",
     [](const fs::path& f) { RawExec(f, "CREATE TABLE prefs (k, v); PRAGMA user_version = 1;"); }},
    {"an integer row holding text",
     [](const fs::path& f) {
       RawExec(f, std::string(kOurTable) +
                      "PRAGMA user_version = 1; INSERT INTO prefs VALUES ('Coins', 0, 'lots', "
                      "NULL);");
     }},
    {"an integer beyond 32 bits",
     [](const fs::path& f) {
       RawExec(f, std::string(kOurTable) +
                      "PRAGMA user_version = 1; INSERT INTO prefs VALUES ('Coins', 0, "
                      "1099511627776, NULL);");
     }},
    {"an unknown kind",
     [](const fs::path& f) {
       RawExec(f, std::string(kOurTable) +
                      "PRAGMA user_version = 1; INSERT INTO prefs VALUES ('Coins', 4, 1, NULL);");
     }},
};

TEST(PrefsRecovery, BrokenFileIsMovedAsideAndKeptTwice) {
  for (const Broken& b : kBroken) {
    SCOPED_TRACE(b.name);
    ScratchDir dir;
    const fs::path file = dir / "prefs.sqlite";
    b.make(file);
    const std::string first = ReadFile(file);
    ASSERT_FALSE(first.empty());

    eng::Log::Clear();
    PrefsStore store;
    EXPECT_FALSE(store.Open(file));
    EXPECT_EQ(store.size(), 0u);
    EXPECT_FALSE(fs::exists(file));
    auto moved = MovedAside(dir);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(ReadFile(moved[0]), first);
    EXPECT_TRUE(LogHas({"error: prefs store ", file.string(), "moved it to", moved[0].string()}));

    // The fresh store works.
    store.SetInt("Coins", 10);
    ASSERT_TRUE(store.Flush());

    // Broken again (within the same second, most likely): the first copy must survive.
    WriteFile(file, "second broken file");
    PrefsStore again;
    EXPECT_FALSE(again.Open(file));
    moved = MovedAside(dir);
    ASSERT_EQ(moved.size(), 2u);
    const std::string a = ReadFile(moved[0]), c = ReadFile(moved[1]);
    EXPECT_TRUE((a == first && c == "second broken file") ||
                (c == first && a == "second broken file"));
  }
}

TEST(PrefsRecovery, MovedAsideNamesNeverCollide) {
  ScratchDir dir;
  const fs::path file = dir / "device_id";
  // 2024-03-05 06:07:08 UTC.
  const auto when = std::chrono::system_clock::from_time_t(1709618828);
  std::vector<std::string> names;
  for (int i = 0; i < 3; ++i) {
    WriteFile(file, "copy " + std::to_string(i));
    std::string error;
    const fs::path moved = eng::MoveAside(file, when, error);
    ASSERT_FALSE(moved.empty()) << error;
    names.push_back(moved.filename().string());
    EXPECT_EQ(ReadFile(moved), "copy " + std::to_string(i));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"device_id.corrupt-20240305T060708",
                                             "device_id.corrupt-20240305T060708-1",
                                             "device_id.corrupt-20240305T060708-2"}));
  std::string error;
  EXPECT_TRUE(eng::MoveAside(dir / "absent", when, error).empty());
  EXPECT_FALSE(error.empty());
}

// A journal left beside a broken file belongs to it; the fresh store must not replay it.
TEST(PrefsRecovery, JournalGoesAsideWithItsFile) {
  ScratchDir dir;
  const fs::path file = dir / "prefs.sqlite";
  WriteFile(file, "garbage");
  WriteFile(dir / "prefs.sqlite-journal", "old journal");
  PrefsStore store;
  EXPECT_FALSE(store.Open(file));
  const auto moved = MovedAside(dir);
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(ReadFile(moved[0].string() + "-journal"), "old journal");
  EXPECT_FALSE(fs::exists(dir / "prefs.sqlite-journal"));
  store.SetInt("Coins", 1);
  ASSERT_TRUE(store.Flush());
  PrefsStore again;
  EXPECT_TRUE(again.Open(file));
  EXPECT_EQ(again.GetInt("Coins"), 1);
}

// The same between two flushes: SQLite must never see the journal of a file broken under the
// game, or it would act on it before the file is moved aside.
TEST(PrefsRecovery, JournalOfAFileBrokenBetweenFlushesGoesAsideWithIt) {
  ScratchDir dir;
  const fs::path file = dir / "prefs.sqlite";
  PrefsStore store;
  store.Open(file);
  store.SetInt("Coins", 10);
  ASSERT_TRUE(store.Flush());
  const std::string garbage(5000, 'g');
  WriteFile(file, garbage);
  WriteFile(dir / "prefs.sqlite-journal", std::string(2048, '\x01'));

  store.SetInt("Record", 5);
  EXPECT_TRUE(store.Flush());
  const auto moved = MovedAside(dir);
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(ReadFile(moved[0]), garbage);
  EXPECT_EQ(ReadFile(moved[0].string() + "-journal"), std::string(2048, '\x01'));
  EXPECT_EQ(RawRows(file),
            (std::map<std::string, std::string>{{"Coins", "i:10"}, {"Record", "i:5"}}));
}

// The file turns bad while the game runs: the flush keeps it aside and writes all it holds.
TEST(PrefsRecovery, FileBrokenAfterOpenIsReplacedAtFlush) {
  ScratchDir dir;
  const fs::path file = dir / "prefs.sqlite";
  PrefsStore store;
  store.Open(file);
  store.SetInt("Coins", 10);
  ASSERT_TRUE(store.Flush());
  WriteFile(file, "overwritten by something else");

  store.SetInt("Record", 5);
  EXPECT_TRUE(store.Flush());
  const auto moved = MovedAside(dir);
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(ReadFile(moved[0]), "overwritten by something else");
  EXPECT_EQ(RawRows(file),
            (std::map<std::string, std::string>{{"Coins", "i:10"}, {"Record", "i:5"}}));
}

// Between two flushes the file is changed under the game in every way a flush must notice:
// replaced (by rename, so the old one stays open), emptied or broken in place, or given another
// layout by another program. Each flush must end as a flush from a fresh open would: a fresh
// file gets everything held, a store of ours gets the changed key, and anything else is moved
// aside (its bytes kept) before everything held is written anew.
TEST(PrefsRecovery, FileChangedBetweenFlushesEndsAsAFreshOpenWould) {
  using Rows = std::map<std::string, std::string>;
  const Rows everything{{"Coins", "i:10"}, {"LevelsData", "s:[]"}, {"Record", "i:5"}};
  struct Case {
    const char* name;
    void (*change)(const fs::path& file, const fs::path& spare);
    bool movedAside;
    Rows after;
  };
  const Case cases[] = {
      {"deleted", [](const fs::path& f, const fs::path&) { fs::remove(f); }, false, everything},
      {"replaced by another store of ours",
       [](const fs::path& f, const fs::path& spare) {
         RawExec(spare, std::string(kOurTable) +
                            "PRAGMA user_version = 1; INSERT INTO prefs VALUES ('Other', 0, 3, "
                            "NULL);");
         fs::rename(spare, f);
       },
       false, Rows{{"Other", "i:3"}, {"Record", "i:5"}}},
      {"replaced by an empty file",
       [](const fs::path& f, const fs::path& spare) {
         WriteFile(spare, "");
         fs::rename(spare, f);
       },
       false, everything},
      {"replaced by garbage",
       [](const fs::path& f, const fs::path& spare) {
         WriteFile(spare, std::string(4096, 'g'));
         fs::rename(spare, f);
       },
       true, everything},
      {"replaced by a database of another program",
       [](const fs::path& f, const fs::path& spare) {
         RawExec(spare, "CREATE TABLE scores (name TEXT, points INTEGER);");
         fs::rename(spare, f);
       },
       true, everything},
      {"emptied in place", [](const fs::path& f, const fs::path&) { fs::resize_file(f, 0); }, false,
       everything},
      {"header kept, page size broken in place",
       [](const fs::path& f, const fs::path&) {
         std::string bytes = ReadFile(f);
         bytes[16] = '\x00';
         bytes[17] = '\x03';
         std::fstream out(f, std::ios::binary | std::ios::in | std::ios::out);
         out.write(bytes.data(), 32);
       },
       true, everything},
      {"table swapped by another program in place",
       [](const fs::path& f, const fs::path&) {
         RawExec(f, "DROP TABLE prefs; CREATE TABLE prefs (k, v);");
       },
       true, everything},
      {"layout version raised in place",
       [](const fs::path& f, const fs::path&) { RawExec(f, "PRAGMA user_version = 2;"); }, true,
       everything},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const fs::path file = dir / "prefs.sqlite";
    PrefsStore store;
    ASSERT_TRUE(store.Open(file));
    store.SetInt("Coins", 10);
    store.SetString("LevelsData", "[]");
    ASSERT_TRUE(store.Flush());
    store.SetInt("Coins", 10);  // no change: the next flush has one key to write
    ASSERT_TRUE(store.Flush());

    c.change(file, dir / "spare.sqlite");
    const std::string before = fs::exists(file) ? ReadFile(file) : "";
    store.SetInt("Record", 5);
    EXPECT_TRUE(store.Flush());
    EXPECT_FALSE(store.HasUnflushedChanges());
    const auto moved = MovedAside(dir);
    EXPECT_EQ(moved.size(), c.movedAside ? 1u : 0u);
    if (c.movedAside && !moved.empty()) {
      EXPECT_EQ(ReadFile(moved[0]), before);
    }
    EXPECT_EQ(RawRows(file), c.after);

    // And the flush after it writes to that same file again.
    store.SetInt("Coins", 11);
    EXPECT_TRUE(store.Flush());
    EXPECT_EQ(RawRows(file)["Coins"], "i:11");
    PrefsStore again;
    EXPECT_TRUE(again.Open(file));
    EXPECT_EQ(again.GetInt("Record"), 5);
  }
}

// A file that exists but cannot be read now (locked by another copy of the game, or not a file)
// is not corrupt: it is neither moved nor written over with a fresh profile.
TEST(PrefsRecovery, UnreadableFileIsLeftAloneAndNotWritten) {
  {
    ScratchDir dir;
    const fs::path file = dir / "prefs.sqlite";
    fs::create_directory(file);
    PrefsStore store;
    EXPECT_FALSE(store.Open(file));
    store.SetInt("Coins", 10);
    EXPECT_FALSE(store.Flush());
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_EQ(dir.List(), std::vector<std::string>{"prefs.sqlite"});
  }
  {
    ScratchDir dir;
    const fs::path file = dir / "prefs.sqlite";
    {
      PrefsStore store;
      store.Open(file);
      store.SetInt("Coins", 77);
      ASSERT_TRUE(store.Flush());
    }
    sqlite3* lock = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &lock), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(lock, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    eng::Log::Clear();
    PrefsStore store;
    EXPECT_FALSE(store.Open(file));
    EXPECT_TRUE(LogHas({"error: prefs store ", "cannot be read"}));
    sqlite3_exec(lock, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(lock);

    store.SetInt("Coins", 10);  // what a fresh profile would write
    EXPECT_FALSE(store.Flush());
    EXPECT_TRUE(MovedAside(dir).empty());
    EXPECT_EQ(RawRows(file), (std::map<std::string, std::string>{{"Coins", "i:77"}}));
  }
}

// An empty file (a crash right after creating it) is an empty store, not a broken one.
TEST(PrefsRecovery, EmptyFileIsAnEmptyStore) {
  ScratchDir dir;
  const fs::path file = dir / "prefs.sqlite";
  WriteFile(file, "");
  PrefsStore store;
  EXPECT_TRUE(store.Open(file));
  store.SetInt("Coins", 3);
  ASSERT_TRUE(store.Flush());
  EXPECT_TRUE(MovedAside(dir).empty());
  EXPECT_EQ(RawRows(file), (std::map<std::string, std::string>{{"Coins", "i:3"}}));
}

}  // namespace
