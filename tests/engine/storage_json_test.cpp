// Preferences as JSON: the dump behind --prefs-dump and the checked import behind --prefs-import.
#include <gtest/gtest.h>

#include "engine/storage/prefs_store.h"
#include "storage_scratch_dir.h"

namespace {

using eng::Json;
using eng::PrefsStore;

TEST(PrefsJson, DumpHasSortedKeysWithNumbersAndStrings) {
  PrefsStore store;
  store.SetString("UserName", "CoolFox42");
  store.SetInt("Coins", 10);
  store.SetInt("Balance", -3);
  // A string of digits must keep its quotes in the dump, so "7" the text stays distinct from 7 the
  // integer.
  store.SetString("Coded", "7");
  EXPECT_EQ(store.ToJson().dump(),
            R"({"Balance":-3,"Coded":"7","Coins":10,"UserName":"CoolFox42"})");
  EXPECT_EQ(PrefsStore().ToJson().dump(), "{}");

  // A stored string need not be UTF-8; the dump must still print (and say so).
  store.SetString("Raw", "ab\xff");
  // Drops earlier messages, so the check below can only match a warning logged by this dump.
  eng::Log::Clear();
  std::string text;
  EXPECT_NO_THROW(text = store.ToJson().dump());
  // Only the readable prefix is checked; what the dump puts in place of the \xff byte is left
  // open.
  EXPECT_NE(text.find("\"Raw\":\"ab"), std::string::npos);
  EXPECT_TRUE(skybird_test::LogHas({"warning: ", "Raw", "not UTF-8"}));
  EXPECT_EQ(store.GetString("Raw"), "ab\xff") << "the stored value itself is untouched";
}

TEST(PrefsJson, ImportChecksEveryMemberBeforeChangingAnything) {
  struct Case {
    const char* json;
    const char* errorPart;  // nullptr: accepted
  };
  // The accepted rows reach both ends of the 32-bit range, and the first rejected ones go one step
  // past each: 2147483647 passes, 2147483648 fails.
  const Case cases[] = {
      {R"({"Coins": 10, "UserName": "AirFrog7", "Empty": ""})", nullptr},
      {R"({"Max": 2147483647, "Min": -2147483648, "Zero": 0})", nullptr},
      {R"({})", nullptr},
      {R"({"Ok": 1, "Coins": 2147483648})", "\"Coins\": 2147483648 is outside the 32-bit"},
      {R"({"Coins": -2147483649})", "\"Coins\": -2147483649 is outside the 32-bit"},
      {R"({"Coins": 18446744073709551615})", "\"Coins\""},
      {R"({"Coins": 1.5})", "\"Coins\": 1.5 is not an integer"},
      {R"({"Coins": 10.0})", "\"Coins\": 10.0 is not an integer"},
      {R"({"Coins": 1e3})", "\"Coins\""},
      {R"({"Sound": true})", "\"Sound\": a boolean is neither"},
      {R"({"Sound": null})", "\"Sound\": a null"},
      {R"({"LevelsData": [1, 2]})", "\"LevelsData\": an array"},
      {R"({"BirdsData": {"birds": []}})", "\"BirdsData\": an object"},
      {R"([{"Coins": 1}])", "expected one JSON object"},
      {R"("Coins")", "expected one JSON object"},
      {R"(5)", "expected one JSON object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    PrefsStore store;
    store.SetInt("Coins", 7);
    // The row with "Ok": 1 before a Coins value out of range needs this seed: an import that wrote
    // members as it went would have replaced "before" by the time it failed.
    store.SetString("Ok", "before");
    // Clears the unflushed state left by the two setters, so a rejected import that marked a
    // change would show up below.
    store.Flush();
    const Json before = store.ToJson();
    // Starts non-empty to prove that a successful import clears the text.
    std::string error = "stale";
    const Json doc = Json::parse(c.json);
    const bool ok = store.ImportJson(doc, error);
    if (!c.errorPart) {
      EXPECT_TRUE(ok) << error;
      EXPECT_EQ(error, "");
      for (const auto& [k, v] : doc.items()) EXPECT_EQ(store.ToJson()[k], v);
    } else {
      EXPECT_FALSE(ok);
      EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
      EXPECT_EQ(store.ToJson(), before);
      EXPECT_FALSE(store.HasUnflushedChanges());
    }
  }
}

TEST(PrefsJson, ImportedValuesTakeTheirKindAndReachTheFile) {
  skybird_test::ScratchDir dir;
  const auto file = dir / "prefs.sqlite";
  {
    PrefsStore store;
    store.Open(file);
    // Coins starts as a string, so the import has to change its kind; Entries is not in the
    // imported document and must survive.
    store.SetString("Coins", "ten");
    store.SetInt("Entries", 4);
    store.Flush();
    std::string error;
    ASSERT_TRUE(store.ImportJson(Json::parse(R"({"Coins": 10, "UserName": "Bob"})"), error));
    EXPECT_TRUE(store.HasUnflushedChanges()) << "the caller flushes";
    ASSERT_TRUE(store.Flush());
  }
  // A second store sees only what reached the file, not the first one's memory.
  PrefsStore again;
  again.Open(file);
  EXPECT_EQ(again.ToJson(), Json::parse(R"({"Coins": 10, "Entries": 4, "UserName": "Bob"})"));
}

}  // namespace
