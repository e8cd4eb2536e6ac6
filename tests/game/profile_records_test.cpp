// The stored JSON texts of the profile records: exact output, and reading by member name.
#include <gtest/gtest.h>

#include "game/profile/birds.h"
#include "game/profile/levels_data.h"

namespace {

using skybird::Birds;
using skybird::LevelsData;
using skybird::ParseStoredJson;
using skybird::ToStoredJson;

// Whole strings are compared, so an added space, a moved member or a changed key such as HpValue
// fails the test.
TEST(ProfileRecords, TextsAreCompactWithMembersInDeclarationOrder) {
  LevelsData levels{{{7, 2}, {8, 0}}};
  EXPECT_EQ(
      ToStoredJson(levels),
      R"({"levelsData":[{"levelNumber":7,"starsCount":2},{"levelNumber":8,"starsCount":0}]})");
  Birds birds{{{true, 1, 2, 3}}};
  EXPECT_EQ(ToStoredJson(birds),
            R"({"birds":[{"isOpened":true,"HpValue":1,"shotsValue":2,"powerValue":3}]})");
  // An empty list is still written out as a member. The reader refuses an object without its list,
  // so leaving it out would make this text unreadable.
  EXPECT_EQ(ToStoredJson(LevelsData{}), R"({"levelsData":[]})");
}

// Reading is looser than writing: members may come in any order, unknown ones such as "extra" and
// "note" are skipped, and a missing number or flag reads as 0 or false. Only members inside an
// element may be missing, not the list itself.
TEST(ProfileRecords, MembersAreMatchedByNameWithDefaultsForMissingOnes) {
  LevelsData levels;
  std::string error;
  ASSERT_TRUE(ParseStoredJson(
      R"( {"extra": 1, "levelsData": [ {"starsCount": 3, "levelNumber": 4, "note": "x"},
          {"levelNumber": 5} ]} )",
      levels, error))
      << error;
  ASSERT_EQ(levels.levelsData.size(), 2u);
  EXPECT_EQ(levels.levelsData[0].levelNumber, 4);
  EXPECT_EQ(levels.levelsData[0].starsCount, 3);
  EXPECT_EQ(levels.levelsData[1].levelNumber, 5);
  EXPECT_EQ(levels.levelsData[1].starsCount, 0);

  Birds birds;
  ASSERT_TRUE(ParseStoredJson(R"({"birds":[{"powerValue":4},{"isOpened":true}]})", birds, error));
  ASSERT_EQ(birds.birds.size(), 2u);
  EXPECT_FALSE(birds.birds[0].isOpened);
  EXPECT_EQ(birds.birds[0].powerValue, 4);
  EXPECT_TRUE(birds.birds[1].isOpened);
}

// Each record starts with one element whose values are not the defaults, so a parse that cleared
// or partly filled it before failing would show in the size or the stars.
TEST(ProfileRecords, ATextWithTheWrongKindOfValueIsRefusedAndChangesNothing) {
  const LevelsData before{{{1, 1}}};
  // 1.5 is a number but not a whole one. 4294967296 is 2^32, whose low 32 bits are zero, so a
  // narrowing read would yield 0 stars instead of failing. A null number is refused although a
  // missing one reads as 0. The last text lacks its closing brackets.
  for (const char* text :
       {"", "null", "[]", "{\"levelsData\":3}", "{\"levelsData\":[5]}",
        "{\"levelsData\":[{\"levelNumber\":1.5}]}", "{\"levelsData\":[{\"starsCount\":true}]}",
        "{\"levelsData\":[{\"starsCount\":4294967296}]}",
        "{\"levelsData\":[{\"starsCount\":null}]}", "{\"levelsData\":[{\"levelNumber\":1}"}) {
    LevelsData levels = before;
    std::string error;
    EXPECT_FALSE(ParseStoredJson(text, levels, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
    ASSERT_EQ(levels.levelsData.size(), 1u) << text;
    EXPECT_EQ(levels.levelsData[0].starsCount, 1) << text;
  }
  // Every stored text has its list: an object without it is no text of ours, not an empty list.
  for (const char* text : {"{}", "{\"levels\":[]}", "{\"levelsData\":null}"}) {
    LevelsData levels = before;
    std::string error;
    EXPECT_FALSE(ParseStoredJson(text, levels, error)) << text;
    EXPECT_EQ(levels.levelsData.size(), 1u) << text;
  }
  // Kinds are not converted: 1 is no flag and "2" is no number. Names are case-sensitive, so
  // "Birds" counts as a missing list.
  for (const char* text :
       {"{\"birds\":[{\"isOpened\":1}]}", "{\"birds\":[{\"HpValue\":\"2\"}]}",
        "{\"birds\":\"none\"}", "{}", "{\"Birds\":[]}", "{\"birds\":[[true,0,0,0]]}"}) {
    Birds birds{{{true, 1, 1, 1}}};
    std::string error;
    EXPECT_FALSE(ParseStoredJson(text, birds, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
    EXPECT_EQ(birds.birds.size(), 1u) << text;
  }
}

TEST(ProfileRecords, WhatIsWrittenReadsBackTheSame) {
  const Birds birds{{{true, 0, 3, 1}, {false, 2, 0, 0}, {true, 1, 1, 1}}};
  Birds read;
  std::string error;
  ASSERT_TRUE(ParseStoredJson(ToStoredJson(birds), read, error)) << error;
  // The records are compared through their texts, which hold all their stored members.
  EXPECT_EQ(ToStoredJson(read), ToStoredJson(birds));
  const LevelsData levels = skybird::MakeFreshLevels();
  LevelsData readLevels;
  ASSERT_TRUE(ParseStoredJson(ToStoredJson(levels), readLevels, error)) << error;
  EXPECT_EQ(ToStoredJson(readLevels), ToStoredJson(levels));
}

}  // namespace
