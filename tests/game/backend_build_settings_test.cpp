// Build settings: the shipped file, and the defaults kept for a missing, broken or partial one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "game/services/build_settings.h"
#include "tests/engine/storage_scratch_dir.h"

namespace skybird {
namespace {

// Checks how build settings are read from JSON and how gaps are filled. Load falls back to
// Defaults() for the whole set when the file can't be used, or for a single bad member, and the
// log says which. Values flattens the eight strings so that two settings compare in one step; a
// new field has to be added here too, or the whole-set comparisons won't cover it. LoadCurrent and
// SetCurrent change a value shared by the process, so the last test puts the defaults back.
std::vector<std::string> Values(const BuildSettings& s) {
  return {
      s.backendTitleId,          s.interstitialUnitId,  s.rewardedUnitId,   s.heightLeaderboardId,
      s.sunglassesAchievementId, s.bubbleAchievementId, s.capAchievementId, s.storePageUrl};
}

TEST(BuildSettingsTest, ShippedFileIsCompleteAndMatchesTheDefaults) {
  eng::Log::Clear();
  const BuildSettings s = BuildSettings::Load(BuildSettings::FilePath(SKYBIRD_TEST_CONTENT_DIR));
  // The message after << is built only when the check fails, so front() isn't called on an empty
  // list.
  EXPECT_TRUE(eng::Log::Lines().empty()) << eng::Log::Lines().front();
  EXPECT_EQ(Values(s), Values(BuildSettings::Defaults()));
  for (const std::string& v : Values(s)) EXPECT_FALSE(v.empty());
  // rfind from position 0 can match only at the start, so 0 means the prefix is there.
  EXPECT_EQ(s.storePageUrl.rfind("https://", 0), 0u) << "only web addresses can be opened";
}

TEST(BuildSettingsTest, MissingOrBrokenFileGivesTheDefaults) {
  skybird_test::ScratchDir dir;
  struct Case {
    const char* what;
    const char* text;  // nullptr: no file
  };
  for (const Case& c : std::vector<Case>{{"missing", nullptr},
                                         {"not JSON", "{\"backend\": {"},
                                         {"not an object", "[1, 2, 3]"},
                                         {"empty", ""}}) {
    eng::Log::Clear();
    const auto file = dir / "settings.json";
    // Removing an absent file is no error, and it keeps one case's text from reaching the next.
    std::filesystem::remove(file);
    if (c.text) skybird_test::WriteFile(file, c.text);
    const BuildSettings s = BuildSettings::Load(file);
    EXPECT_EQ(Values(s), Values(BuildSettings::Defaults())) << c.what;
    EXPECT_TRUE(skybird_test::LogHas({"build settings", "using the shipped values"})) << c.what;
  }
}

TEST(BuildSettingsTest, ABadMemberKeepsOnlyItsOwnDefault) {
  skybird_test::ScratchDir dir;
  // Three kinds of fault: titleId has the wrong type, interstitialUnitId is absent, and
  // gameServices is an array instead of an object. The good members beside them must still be
  // taken.
  skybird_test::WriteFile(dir / "settings.json",
                          R"({"backend": {"titleId": 42}, "ads": {"rewardedUnitId": "R-1"},
                              "gameServices": [], "store": {"pageUrl": "https://x.example/"}})");
  eng::Log::Clear();
  const BuildSettings s = BuildSettings::Load(dir / "settings.json");
  const BuildSettings d = BuildSettings::Defaults();
  EXPECT_EQ(s.backendTitleId, d.backendTitleId);
  EXPECT_TRUE(skybird_test::LogHas({"error: build settings", "backend.titleId", "not a string"}));
  EXPECT_EQ(s.rewardedUnitId, "R-1");
  EXPECT_EQ(s.interstitialUnitId, d.interstitialUnitId);
  EXPECT_TRUE(skybird_test::LogHas({"ads.interstitialUnitId", "missing"}));
  EXPECT_EQ(s.capAchievementId, d.capAchievementId);
  EXPECT_EQ(s.storePageUrl, "https://x.example/");
}

TEST(BuildSettingsTest, CurrentIsWhatWasLoaded) {
  skybird_test::ScratchDir dir;
  skybird_test::WriteFile(dir / "settings.json", R"({"backend": {"titleId": "FROM-FILE"}})");
  BuildSettings::LoadCurrent(dir.path());
  EXPECT_EQ(BuildSettings::Current().backendTitleId, "FROM-FILE");
  BuildSettings::SetCurrent(BuildSettings::Defaults());
  EXPECT_EQ(BuildSettings::Current().backendTitleId, BuildSettings::Defaults().backendTitleId);
}

}  // namespace
}  // namespace skybird
