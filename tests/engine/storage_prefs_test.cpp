// Preferences store: values survive a flush and reopen, flushes write only what changed, kinds
// stay apart, and a failed flush loses nothing.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "engine/storage/prefs_store.h"
#include "storage_raw_db.h"
#include "storage_scratch_dir.h"

namespace {

using eng::PrefsStore;
using skybird_test::RawExec;
using skybird_test::RawRows;
using skybird_test::ScratchDir;
using Rows = std::map<std::string, std::string>;

TEST(PrefsStore, ValuesSurviveFlushAndReopen) {
  ScratchDir dir;
  const auto file = PrefsStore::DefaultPath(dir.path());
  EXPECT_EQ(file, dir.path() / "prefs.sqlite");
  // Keys and values that would break SQL built by pasting text, and bytes beyond ASCII.
  const std::string trickyKey = "x'); DROP TABLE prefs; --";
  const std::string trickyValue = std::string("a\0b\"'\\", 6) + "\xd0\xbf\xd1\x80\xd0\xb8";
  {
    PrefsStore store;
    EXPECT_TRUE(store.Open(file));
    EXPECT_EQ(store.size(), 0u);
    EXPECT_TRUE(store.Flush());
    EXPECT_FALSE(std::filesystem::exists(file)) << "nothing to write makes no file";

    store.SetInt("Coins", 10);
    store.SetInt("Min", INT32_MIN);
    store.SetInt("Max", INT32_MAX);
    store.SetString("LevelsData", "{\"levelsData\":[]}");
    store.SetString("Empty", "");
    store.SetString(trickyKey, trickyValue);
    store.SetInt("Gone", 1);
    store.DeleteKey("Gone");
    EXPECT_TRUE(store.HasUnflushedChanges());
    EXPECT_TRUE(store.Flush());
    EXPECT_FALSE(store.HasUnflushedChanges());
  }
  PrefsStore again;
  EXPECT_TRUE(again.Open(file));
  EXPECT_EQ(again.size(), 6u);
  EXPECT_EQ(again.GetInt("Coins", -1), 10);
  EXPECT_EQ(again.GetInt("Min"), INT32_MIN);
  EXPECT_EQ(again.GetInt("Max"), INT32_MAX);
  EXPECT_EQ(again.GetString("LevelsData"), "{\"levelsData\":[]}");
  EXPECT_TRUE(again.HasKey("Empty"));
  EXPECT_EQ(again.GetString("Empty", "default"), "");
  EXPECT_EQ(again.GetString(trickyKey), trickyValue);
  EXPECT_FALSE(again.HasKey("Gone"));
}

TEST(PrefsStore, DefaultsAndKindMismatch) {
  ScratchDir dir;
  const auto file = dir / "prefs.sqlite";
  PrefsStore store;
  store.Open(file);
  EXPECT_EQ(store.GetInt("Music", -1), -1);
  EXPECT_EQ(store.GetString("BirdsData", "empty"), "empty");
  EXPECT_FALSE(store.FindString("UserName"));
  EXPECT_FALSE(store.HasKey("UserName"));

  store.SetString("K", "7");
  EXPECT_EQ(store.GetInt("K", -5), -5) << "a string is not read as an integer";
  EXPECT_FALSE(store.FindInt("K"));
  store.SetInt("K", 3);  // the other kind replaces the string
  EXPECT_EQ(store.GetString("K", "d"), "d");
  EXPECT_EQ(store.GetInt("K"), 3);
  EXPECT_EQ(store.size(), 1u);
  store.SetInt("N", 0);
  store.SetString("N", "now text");
  ASSERT_TRUE(store.Flush());

  PrefsStore again;
  again.Open(file);
  EXPECT_EQ(again.GetInt("K"), 3);
  EXPECT_EQ(again.GetString("K", "d"), "d");
  EXPECT_EQ(again.GetInt("N", 9), 9);
  EXPECT_EQ(again.GetString("N"), "now text");
  EXPECT_EQ(RawRows(file), (Rows{{"K", "i:3"}, {"N", "s:now text"}}));
}

// Another writer (a second copy of the game, a maintainer's import) changes the file between
// flushes; a flush must write only the keys this store changed, never its stale copy of others.
TEST(PrefsStore, FlushWritesOnlyChangedKeys) {
  ScratchDir dir;
  const auto file = dir / "prefs.sqlite";
  PrefsStore store;
  store.Open(file);
  store.SetInt("Entries", 1);
  store.SetInt("Coins", 10);
  store.SetString("UserName", "CoolFox42");
  ASSERT_TRUE(store.Flush());

  ASSERT_EQ(RawExec(file,
                    "UPDATE prefs SET ivalue = 99 WHERE key = 'Coins';"
                    "INSERT INTO prefs VALUES ('Other', 0, 5, NULL);"),
            "");
  store.SetInt("Entries", 2);
  store.SetInt("Coins", 10);  // the same value again is no change
  store.DeleteKey("UserName");
  store.DeleteKey("NeverThere");
  ASSERT_TRUE(store.Flush());
  EXPECT_EQ(RawRows(file), (Rows{{"Entries", "i:2"}, {"Coins", "i:99"}, {"Other", "i:5"}}));

  ASSERT_TRUE(store.Flush());  // nothing left to write
  EXPECT_EQ(RawRows(file).at("Coins"), "i:99");

  // DeleteAll clears the file's keys too, those this store never read included.
  store.DeleteAll();
  store.SetInt("Music", 1);
  ASSERT_TRUE(store.Flush());
  EXPECT_EQ(RawRows(file), (Rows{{"Music", "i:1"}}));
}

TEST(PrefsStore, FileRemovedBehindTheStoreGetsEverythingBack) {
  ScratchDir dir;
  const auto file = dir / "prefs.sqlite";
  PrefsStore store;
  store.Open(file);
  store.SetInt("Coins", 10);
  store.SetString("LevelsData", "[]");
  ASSERT_TRUE(store.Flush());
  std::filesystem::remove(file);

  store.SetInt("Entries", 3);
  ASSERT_TRUE(store.Flush());
  EXPECT_EQ(RawRows(file), (Rows{{"Coins", "i:10"}, {"LevelsData", "s:[]"}, {"Entries", "i:3"}}));
}

// Failures that stop writes even for root: a missing parent directory, a directory where the
// file should be. Each is cleared after the failed flush, and the retry must write everything.
TEST(PrefsStore, FailedFlushKeepsChangesForTheNextOne) {
  struct Case {
    const char* name;
    std::function<std::filesystem::path(const ScratchDir&)> file;
    std::function<void(const std::filesystem::path&)> breakIt, fixIt;
  };
  const Case cases[] = {
      {"missing parent", [](const ScratchDir& d) { return d / "sub" / "prefs.sqlite"; },
       [](const std::filesystem::path&) {},
       [](const std::filesystem::path& f) { std::filesystem::create_directory(f.parent_path()); }},
      {"directory in the way", [](const ScratchDir& d) { return d / "prefs.sqlite"; },
       [](const std::filesystem::path& f) { std::filesystem::create_directory(f); },
       [](const std::filesystem::path& f) { std::filesystem::remove(f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const auto file = c.file(dir);
    PrefsStore store;
    ASSERT_TRUE(store.Open(file));
    store.SetInt("Coins", 25);
    store.SetString("UserName", "AirFrog7");
    c.breakIt(file);

    eng::Log::Clear();
    EXPECT_FALSE(store.Flush());
    EXPECT_TRUE(skybird_test::LogHas({"error: ", file.string(), "could not write"}));
    EXPECT_TRUE(store.HasUnflushedChanges());
    EXPECT_EQ(store.GetInt("Coins"), 25);
    store.SetInt("Sound", 1);

    c.fixIt(file);
    EXPECT_TRUE(store.Flush());
    EXPECT_FALSE(store.HasUnflushedChanges());
    EXPECT_EQ(RawRows(file),
              (Rows{{"Coins", "i:25"}, {"UserName", "s:AirFrog7"}, {"Sound", "i:1"}}));
  }
}

// A whole-store replacement is noted first and made in one transaction with the note's
// removal: a reopen finds the old values with the note, or the new ones without it. A refused
// document or a failed write leaves the store as it was.
TEST(PrefsStore, ReplaceAllSwapsEveryValueAndItsNoteAtOnce) {
  ScratchDir dir;
  const auto file = PrefsStore::DefaultPath(dir.path());
  {
    PrefsStore store;
    ASSERT_TRUE(store.Open(file));
    store.SetInt("Coins", 5);
    store.SetString("UserName", "AirFrog7");
    ASSERT_TRUE(store.SetPendingReplacement(std::string("link key 1")));
  }
  PrefsStore store;
  ASSERT_TRUE(store.Open(file));
  EXPECT_EQ(store.PendingReplacement(), std::optional<std::string>("link key 1"));
  EXPECT_EQ(RawRows(file), (Rows{{"Coins", "i:5"}, {"UserName", "s:AirFrog7"}}));

  std::string error;
  for (const char* bad : {R"({"Coins": 1.5})", R"({"Coins": 7, "Birds": [1]})", R"([1])"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(store.ReplaceAll(eng::Json::parse(bad), error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(store.GetInt("Coins"), 5);
    EXPECT_TRUE(store.PendingReplacement().has_value());
  }

  // A write that fails keeps the old values and the note in memory.
  std::filesystem::remove(file);
  std::filesystem::create_directory(file);
  EXPECT_FALSE(store.ReplaceAll(eng::Json::parse(R"({"Coins": 99})"), error));
  EXPECT_EQ(store.GetString("UserName"), "AirFrog7");
  EXPECT_EQ(store.PendingReplacement(), std::optional<std::string>("link key 1"));
  std::filesystem::remove(file);

  ASSERT_TRUE(store.ReplaceAll(eng::Json::parse(R"({"Coins": 99, "Language": "de"})"), error))
      << error;
  EXPECT_FALSE(store.PendingReplacement().has_value());
  EXPECT_FALSE(store.HasKey("UserName"));
  PrefsStore again;
  ASSERT_TRUE(again.Open(file));
  EXPECT_EQ(RawRows(file), (Rows{{"Coins", "i:99"}, {"Language", "s:de"}}));
  EXPECT_FALSE(again.PendingReplacement().has_value());
  EXPECT_EQ(RawExec(file, "SELECT * FROM pending_replacement").find("no such table"), 0u);
}

// The browser copies the file on to its own storage after each write: it must hear of every
// flush that reached the file, and of none that did not.
TEST(PrefsStore, TheWrittenListenerHearsEveryFlushThatReachedTheFile) {
  int heard = 0;
  PrefsStore::SetWrittenListener([&] { ++heard; });
  PrefsStore memory;
  memory.SetInt("Coins", 1);
  EXPECT_TRUE(memory.Flush());
  EXPECT_EQ(heard, 0);  // never opened: nothing reached a file

  ScratchDir dir;
  const auto file = dir / "prefs.sqlite";
  PrefsStore store;
  ASSERT_TRUE(store.Open(file));
  store.SetInt("Coins", 25);
  EXPECT_TRUE(store.Flush());
  EXPECT_EQ(heard, 1);
  EXPECT_TRUE(store.Flush());  // nothing to write
  EXPECT_EQ(heard, 1);

  std::filesystem::remove(file);
  std::filesystem::create_directory(file);
  store.SetInt("Coins", 26);
  EXPECT_FALSE(store.Flush());
  EXPECT_EQ(heard, 1);
  std::filesystem::remove(file);
  EXPECT_TRUE(store.Flush());
  EXPECT_EQ(heard, 2);
  PrefsStore::SetWrittenListener(nullptr);
}

TEST(PrefsStore, NeverOpenedStoreLivesInMemory) {
  PrefsStore store;
  store.SetInt("Coins", 4);
  EXPECT_TRUE(store.Flush());
  EXPECT_FALSE(store.HasUnflushedChanges());
  EXPECT_EQ(store.GetInt("Coins"), 4);
  EXPECT_TRUE(store.path().empty());
}

}  // namespace
