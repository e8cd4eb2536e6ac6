// Broken store files: moved aside and kept (never overwritten), a fresh store started, and a
// file that could not be read is never written over.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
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
