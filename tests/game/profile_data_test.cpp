// The player profile: a fresh install, loading what earlier runs stored, damaged stored texts,
// coins, settings and the player name.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>

#include "engine/audio/audio_listener.h"
#include "engine/core/log.h"
#include "game/launch_settings.h"
#include "game/menu/campaign.h"
#include "game/profile/birds_data_so.h"
#include "game/profile/data.h"
#include "game/services/audio_manager.h"
#include "tests/game/profile_test_env.h"

namespace {

using profile_test::Env;
using profile_test::FreshLevelsText;
using profile_test::kFreshBirdsText;
using profile_test::LevelsTextWithStars;
using skybird::Data;
using skybird_test::LogHas;

std::vector<bool> Opened(const Data& data) {
  std::vector<bool> out;
  for (const auto& b : data.birdsData.birds) out.push_back(b.isOpened);
  return out;
}

TEST(ProfileFreshInstall, EverythingIsStoredBeforeTheMenuLoads) {
  Env env;
  Data* data = env.MakeData();
  EXPECT_EQ(data->entries, 1);
  // The start is counted in memory but not flushed at creation.
  EXPECT_FALSE(env.OnDisk()->HasKey("Entries"));

  data->StartGame();
  // The menu has only been asked for: it loads at the end of the next frame.
  EXPECT_EQ(env.world->pendingSceneLoad(), "Menu");
  EXPECT_TRUE(data->started());

  EXPECT_EQ(data->entries, 1);
  EXPECT_TRUE(data->IsSoundEnbled());
  EXPECT_TRUE(data->IsMusicEnbled());
  EXPECT_EQ(data->coins, 10);
  EXPECT_EQ(data->scoresRecord, 0);
  EXPECT_EQ(data->heightRecord, 0);
  EXPECT_EQ(data->selectedBirdIndex, 0);
  ASSERT_EQ(data->GetLevels().size(), static_cast<std::size_t>(skybird::kCampaignLevelCount));
  for (int i = 0; i < skybird::kCampaignLevelCount; ++i) {
    EXPECT_EQ(data->GetLevels()[i].levelNumber, i + 1);
    EXPECT_EQ(data->GetLevels()[i].starsCount, 0);
  }
  EXPECT_EQ(Opened(*data), (std::vector<bool>{true, false, false}));

  const auto disk = env.OnDisk();
  const eng::Json expected = {{"Entries", 1},
                              {"Music", 1},
                              {"Sound", 1},
                              {"Coins", 10},
                              {"Record", 0},
                              {"HeightRecordKM", 0},
                              {"SelectedBirdIndex", 0},
                              {"LevelsData", FreshLevelsText()},
                              {"BirdsData", kFreshBirdsText}};
  EXPECT_EQ(disk->ToJson(), expected);
  EXPECT_FALSE(disk->HasKey("UserName"));
}

TEST(ProfileFreshInstall, TheStartSceneOfTheLaunchIsOpened) {
  Env env;
  skybird::LaunchSettings::StartScene() = "Sandbox";
  env.StartedData();
  EXPECT_EQ(env.world->pendingSceneLoad(), "Sandbox");
}

TEST(ProfileRuns, ASecondStartCountsTwoAndKeepsTheProfile) {
  Env env;
  Data* first = env.StartedData();
  ASSERT_TRUE(first->AddCoins(5));
  first->GetLevels()[3].starsCount = 2;
  first->SaveLevels();

  env.Restart();
  Data* second = env.StartedData();
  EXPECT_EQ(second->entries, 2);
  EXPECT_EQ(second->coins, 15);
  EXPECT_EQ(second->GetLevels()[3].starsCount, 2);
  EXPECT_EQ(env.OnDisk()->GetInt("Entries"), 2);
}

TEST(ProfileRuns, StartGameRunsOncePerRun) {
  Env env;
  Data* data = env.StartedData();
  env.world->Frame(1.0 / 60);  // the start scene is loaded (or stays, when missing)
  data->coins = 99;            // an in-memory change the second start must not undo
  data->StartGame();
  EXPECT_EQ(data->coins, 99);
  EXPECT_EQ(env.world->pendingSceneLoad(), "");
  EXPECT_TRUE(LogHas({"already loaded"}));
}

// A profile with "LevelsData" but no "BirdsData" unlocks birds by its starred levels; the
// menu's own test (the catalogue's openOnLevel) agrees with it for the shipped catalogue.
TEST(ProfileBirds, AFreshBirdListUnlocksByStarredLevels) {
  struct Case {
    int starred;
    std::vector<bool> opened;
  };
  for (const Case& c : {Case{8, {true, false, false}}, Case{9, {true, true, false}},
                        Case{21, {true, true, true}}}) {
    SCOPED_TRACE("starred levels: " + std::to_string(c.starred));
    Env env;
    env.Seed(
        [&](eng::PrefsStore& s) { s.SetString("LevelsData", LevelsTextWithStars(c.starred)); });
    Data* data = env.StartedData();
    EXPECT_EQ(Opened(*data), c.opened);

    std::string error;
    const auto catalogue =
        env.world->assets().Get<skybird::BirdsDataSO>(skybird::kBirdsCatalogueAsset, error);
    ASSERT_TRUE(catalogue) << error;
    const skybird::Birds closed{{{}, {}, {}}};
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(skybird::IsBirdAvailable(*catalogue, closed, data->GetLevels(), i), c.opened[i])
          << "bird " << i;
  }
}

TEST(ProfileBirds, AShorterStoredListIsCompletedWithClosedBirds) {
  Env env;
  env.Seed([](eng::PrefsStore& s) {
    s.SetString("LevelsData", LevelsTextWithStars(skybird::kCampaignLevelCount));
    s.SetString("BirdsData", "{\"birds\":[{\"isOpened\":true,\"HpValue\":1,\"shotsValue\":3}]}");
  });
  Data* data = env.StartedData();
  // Kept as stored (the missing member at its default), then two closed records, although the
  // stars would unlock both on a fresh list.
  ASSERT_EQ(data->birdsData.birds.size(), 3u);
  EXPECT_EQ(data->birdsData.birds[0].HpValue, 1);
  EXPECT_EQ(data->birdsData.birds[0].shotsValue, 3);
  EXPECT_EQ(data->birdsData.birds[0].powerValue, 0);
  EXPECT_EQ(Opened(*data), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(env.OnDisk()->GetString("BirdsData"),
            "{\"birds\":[{\"isOpened\":true,\"HpValue\":1,\"shotsValue\":3,\"powerValue\":0},"
            "{\"isOpened\":false,\"HpValue\":0,\"shotsValue\":0,\"powerValue\":0},"
            "{\"isOpened\":false,\"HpValue\":0,\"shotsValue\":0,\"powerValue\":0}]}");
}

// The highest level the upgrade panel sells a stat up to: it sells while the value is below
// the maximum.
int TopLevel(int start, int step, int max) {
  int level = 0;
  while (step > 0 && start + step * level < max) ++level;
  return level;
}

TEST(ProfileBirds, StoredUpgradeLevelsAreHeldToWhatTheCatalogueAllows) {
  constexpr int kHuge = INT_MAX;
  const std::string stored =
      "{\"birds\":[{\"isOpened\":true,\"HpValue\":" + std::to_string(kHuge) +
      ",\"shotsValue\":1,\"powerValue\":" + std::to_string(kHuge - 1) +
      "},{\"isOpened\":true,\"HpValue\":-1,\"shotsValue\":0,\"powerValue\":0},"
      "{\"isOpened\":false,\"HpValue\":0,\"shotsValue\":" +
      std::to_string(INT_MIN) + ",\"powerValue\":1}]}";
  Env env;
  env.Seed([&](eng::PrefsStore& s) { s.SetString("BirdsData", stored); });
  Data* data = env.StartedData();
  std::string error;
  const auto catalogue = env.world->assets().Get<skybird::BirdsDataSO>("birds", error);
  ASSERT_TRUE(catalogue) << error;
  const skybird::BirdData& b0 = catalogue->info[0];
  const auto& birds = data->birdsData.birds;
  ASSERT_EQ(birds.size(), 3u);
  EXPECT_EQ(birds[0].HpValue, TopLevel(b0.startHP, b0.stepsHPCount, b0.maxHP));
  EXPECT_EQ(birds[0].shotsValue, 1) << "a level in range stays";
  EXPECT_EQ(birds[0].powerValue, TopLevel(b0.startPower, b0.stepsPowerCount, b0.maxPower));
  EXPECT_EQ(birds[1].HpValue, 0);
  EXPECT_EQ(birds[2].shotsValue, 0);
  EXPECT_EQ(birds[2].powerValue, 1);
  EXPECT_EQ(Opened(*data), (std::vector<bool>{true, true, false}));
  // The level's stats stay within the bird's design, whatever was stored.
  const skybird::BirdStats stats = skybird::StatsFor(b0, birds[0]);
  EXPECT_GE(stats.power, b0.maxPower);
  EXPECT_LT(stats.power, b0.maxPower + b0.stepsPowerCount);
  EXPECT_TRUE(LogHas({"warning: profile", "bird 0", "power level " + std::to_string(kHuge - 1)}));
  EXPECT_TRUE(
      LogHas({"warning: profile", "bird 2", "ammunition level " + std::to_string(INT_MIN)}));

  const auto disk = env.OnDisk();
  EXPECT_EQ(disk->FindString("BirdsData.corrupt"), stored) << "the text as it was is kept";
  EXPECT_EQ(disk->GetString("BirdsData"), skybird::ToStoredJson(data->birdsData));

  // Levels within the catalogue are read as stored, and nothing is kept aside.
  Env fine;
  fine.Seed([](eng::PrefsStore& s) { s.SetString("BirdsData", kFreshBirdsText); });
  fine.StartedData();
  EXPECT_FALSE(fine.OnDisk()->HasKey("BirdsData.corrupt"));
  EXPECT_FALSE(LogHas({"warning: profile", "level"}));
}

// The game reads level records by position (the map's entry k is record k), so a stored list
// is repaired into one record per level in order; a list this game did not write is kept aside
// first, one that only lacks the levels added since is completed without a backup.
TEST(ProfileLevels, AStoredLevelListIsReadByLevelNumber) {
  auto list = [](std::vector<std::pair<int, int>> records) {
    std::string text = "{\"levelsData\":[";
    for (std::size_t i = 0; i < records.size(); ++i)
      text += (i ? "," : "") + std::string("{\"levelNumber\":") +
              std::to_string(records[i].first) +
              ",\"starsCount\":" + std::to_string(records[i].second) + "}";
    return text + "]}";
  };
  std::vector<std::pair<int, int>> reversed, shifted{{1, 2}}, grown;
  for (int n = 31; n >= 1; --n) reversed.push_back({n, n == 31 ? 3 : n == 1 ? 1 : 0});
  for (int n = 1; n <= 31; ++n) shifted.push_back({n, n == 1 ? 3 : 0});
  for (int n = 1; n <= 5; ++n) grown.push_back({n, n <= 2 ? 3 : 0});
  struct Case {
    const char* what;
    std::string stored;
    std::map<int, int> stars;  // levels with stars after the repair
    bool keptAside;
    const char* log;
  };
  const Case cases[] = {
      {"a number past the campaign", list({{99, 3}}), {}, true,
       "level numbers outside 1 to 31 (99) are dropped"},
      {"numbers below 1 among good ones", list({{0, 3}, {-4, 1}, {2, 2}}), {{2, 2}}, true,
       "level numbers outside 1 to 31 (0, -4) are dropped"},
      {"the list reversed", list(reversed), {{31, 3}, {1, 1}}, true,
       "the records are put in level order"},
      {"an extra record at the front", list(shifted), {{1, 3}}, true,
       "levels stored more than once (1) keep their best stars"},
      {"a hole in the list", list({{1, 3}, {3, 2}}), {{1, 3}, {3, 2}}, true,
       "missing levels (2, 4, 5"},
      {"a campaign grown since", list(grown), {{1, 3}, {2, 3}}, false,
       "the campaign has grown to 31 levels; levels 6, 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::Log::Clear();
    Env env;
    env.Seed([&](eng::PrefsStore& s) { s.SetString("LevelsData", c.stored); });
    Data* data = env.StartedData();
    const std::vector<skybird::LevelData>& levels = data->GetLevels();
    ASSERT_EQ(levels.size(), 31u);
    for (int n = 1; n <= 31; ++n) {
      EXPECT_EQ(levels[n - 1].levelNumber, n);
      EXPECT_EQ(levels[n - 1].starsCount, c.stars.count(n) ? c.stars.at(n) : 0) << "level " << n;
    }
    EXPECT_TRUE(LogHas({"profile", c.log}));
    const auto disk = env.OnDisk();
    EXPECT_EQ(disk->GetString("LevelsData"), skybird::ToStoredJson(data->levelsData))
        << "the repaired list is saved";
    if (c.keptAside)
      EXPECT_EQ(disk->FindString("LevelsData.corrupt"), c.stored) << "the list as it was";
    else
      EXPECT_FALSE(disk->HasKey("LevelsData.corrupt"));
    // The map offers the first level without stars.
    int offered = 1;
    while (c.stars.count(offered)) ++offered;
    EXPECT_EQ(skybird::Campaign::StartLevel(levels), offered);
  }

  // A list as this game writes it is read as it is, and nothing is written or kept.
  eng::Log::Clear();
  Env fine;
  const std::string stored = LevelsTextWithStars(12);
  fine.Seed([&](eng::PrefsStore& s) { s.SetString("LevelsData", stored); });
  fine.StartedData();
  EXPECT_EQ(fine.OnDisk()->GetString("LevelsData"), stored);
  EXPECT_FALSE(fine.OnDisk()->HasKey("LevelsData.corrupt"));
  EXPECT_FALSE(LogHas({"profile", "LevelsData"}));
}

// A stored text that cannot be read is kept under a backup key and that item alone is rebuilt.
TEST(ProfileDamage, AnUnreadableStoredTextIsKeptAndRebuilt) {
  struct Case {
    const char* key;
    std::string bad;
  };
  const Case cases[] = {
      {"LevelsData", "{\"levelsData\":[{\"levelNumber\":1,"},
      {"LevelsData", "{\"levelsData\":[{\"levelNumber\":\"one\",\"starsCount\":0}]}"},
      {"LevelsData", "[1,2,3]"},
      {"BirdsData", "not json"},
      {"BirdsData", "{\"birds\":[{\"isOpened\":\"yes\"}]}"},
      {"BirdsData", "{\"birds\":{\"isOpened\":true}}"},
      {"BirdsData", ""},
      // An object without its list, or with a list of something else, is no text of ours:
      // read as an empty list it would close every bird and drop every level.
      {"LevelsData", "{}"},
      {"LevelsData", "{\"levels\":[{\"levelNumber\":1,\"starsCount\":3}]}"},
      {"LevelsData", "{\"levelsData\":[null]}"},
      {"LevelsData", "{\"levelsData\":[{\"levelNumber\":1,\"starsCount\":2.5}]}"},
      {"BirdsData", "{}"},
      {"BirdsData", "{\"Birds\":[{\"isOpened\":true}]}"},
      {"BirdsData", "{\"birds\":[true,false,false]}"},
      {"BirdsData", "{\"birds\":[{\"isOpened\":true,\"powerValue\":\"7\"}]}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.bad);
    Env env;
    const std::string good =
        std::string(c.key) == "LevelsData" ? kFreshBirdsText : FreshLevelsText();
    const char* other = std::string(c.key) == "LevelsData" ? "BirdsData" : "LevelsData";
    env.Seed([&](eng::PrefsStore& s) {
      s.SetString(c.key, c.bad);
      s.SetString(other, good);
    });
    Data* data = env.StartedData();
    const auto disk = env.OnDisk();
    EXPECT_EQ(disk->FindString(std::string(c.key) + ".corrupt"), c.bad);
    EXPECT_EQ(disk->GetString("LevelsData"), FreshLevelsText());
    EXPECT_EQ(disk->GetString("BirdsData"), kFreshBirdsText);
    EXPECT_EQ(data->GetLevels().size(), 31u);
    EXPECT_EQ(Opened(*data), (std::vector<bool>{true, false, false})) << "the first bird is open";
    EXPECT_TRUE(LogHas({"error: ", c.key, "cannot be read"}));
  }
}

TEST(ProfileDamage, ANumberWhereATextBelongsIsKeptToo) {
  Env env;
  env.Seed([](eng::PrefsStore& s) {
    s.SetInt("LevelsData", 5);
    s.SetInt("BirdsData", 6);
  });
  env.StartedData();
  const auto disk = env.OnDisk();
  EXPECT_EQ(disk->FindInt("LevelsData.corrupt"), 5);
  EXPECT_EQ(disk->FindInt("BirdsData.corrupt"), 6);
  EXPECT_EQ(disk->GetString("LevelsData"), FreshLevelsText());
  EXPECT_EQ(disk->GetString("BirdsData"), kFreshBirdsText);
}

TEST(ProfileDamage, AnEarlierBackupIsNeverOverwritten) {
  Env env;
  env.Seed([](eng::PrefsStore& s) {
    s.SetString("LevelsData.corrupt", "older damage");
    s.SetString("LevelsData", "newer damage");
  });
  env.StartedData();
  const auto disk = env.OnDisk();
  EXPECT_EQ(disk->GetString("LevelsData.corrupt"), "older damage");
  EXPECT_EQ(disk->GetString("LevelsData.corrupt-2"), "newer damage");
  EXPECT_EQ(disk->GetString("LevelsData"), FreshLevelsText());
}

TEST(ProfileDamage, AStoredSelectionOfNoBirdFallsBackToTheFirst) {
  Env env;
  env.Seed([](eng::PrefsStore& s) { s.SetInt("SelectedBirdIndex", 7); });
  EXPECT_EQ(env.StartedData()->selectedBirdIndex, 0);
}

// A level opened in place of the menu (--scene LevelN) plays only a bird the menu would let
// play: a locked selection gives way to the bird the selector starts on, said and saved.
TEST(ProfileBirds, ALevelOpenedInPlaceOfTheMenuPlaysAnAvailableBird) {
  struct Case {
    const char* start;
    int starred;
    int stored;
    int played;
  };
  const Case cases[] = {{"Level3", 0, 2, 0},  {"Level3", 9, 2, 1}, {"Level3", 21, 2, 2},
                        {"Level3", 9, 0, 0},  // available, though not the highest: kept
                        {"Menu", 0, 2, 2}};   // the menu's selector chooses there
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + ", " + std::to_string(c.starred) + " starred, bird " +
                 std::to_string(c.stored));
    eng::Log::Clear();
    Env env;
    skybird::LaunchSettings::StartScene() = c.start;
    env.Seed([&](eng::PrefsStore& s) {
      s.SetString("LevelsData", LevelsTextWithStars(c.starred));
      s.SetString("BirdsData", kFreshBirdsText);
      s.SetInt("SelectedBirdIndex", c.stored);
    });
    Data* data = env.StartedData();
    EXPECT_EQ(data->selectedBirdIndex, c.played);
    EXPECT_EQ(env.OnDisk()->GetInt("SelectedBirdIndex"), c.played);
    EXPECT_EQ(env.world->pendingSceneLoad(), c.start);
    EXPECT_EQ(LogHas({"profile: the selected bird 2 is locked; Level3 is played with bird"}),
              c.played != c.stored);
  }
  skybird::LaunchSettings::StartScene() = "Menu";
}

TEST(ProfileRecords, RecordWithoutHeightLeavesTheHeightUnset) {
  Env env;
  env.Seed([](eng::PrefsStore& s) { s.SetInt("Record", 42); });
  Data* data = env.StartedData();
  EXPECT_EQ(data->scoresRecord, 42);
  EXPECT_EQ(data->heightRecord, -1);
  EXPECT_FALSE(env.OnDisk()->HasKey("HeightRecordKM"));
}

// A stored count that no run of the game writes (negative, or a text) is kept aside with a
// log line before it is reset as for a new profile.
TEST(ProfileDamage, ABadStoredCountIsKeptAndReset) {
  struct Case {
    const char* key;
    std::function<void(eng::PrefsStore&)> seed;
    std::function<int(const Data&)> read;
    int reset;
  };
  const Case cases[] = {
      {"Coins", [](eng::PrefsStore& s) { s.SetInt("Coins", -5); },
       [](const Data& d) { return d.coins; }, 10},
      {"Coins", [](eng::PrefsStore& s) { s.SetString("Coins", "500"); },
       [](const Data& d) { return d.coins; }, 10},
      {"Record", [](eng::PrefsStore& s) { s.SetInt("Record", -3); },
       [](const Data& d) { return d.scoresRecord; }, 0},
      {"SelectedBirdIndex", [](eng::PrefsStore& s) { s.SetInt("SelectedBirdIndex", -2); },
       [](const Data& d) { return d.selectedBirdIndex; }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Env env;
    env.Seed(c.seed);
    eng::PrefsStore before;
    before.Open(env.StorePath());
    const std::optional<std::int32_t> number = before.FindInt(c.key);
    const std::optional<std::string> text = before.FindString(c.key);
    const Data* data = env.StartedData();
    EXPECT_EQ(c.read(*data), c.reset);
    const auto disk = env.OnDisk();
    EXPECT_EQ(disk->GetInt(c.key, -100), c.reset);
    const std::string backup = std::string(c.key) + ".corrupt";
    EXPECT_EQ(disk->FindInt(backup), number);
    EXPECT_EQ(disk->FindString(backup), text);
    EXPECT_TRUE(LogHas({"error: profile", c.key, backup}));
  }
}

TEST(ProfileDamage, AHeightRecordStoredAloneIsKeptBeforeTheRecordsStartAgain) {
  Env env;
  env.Seed([](eng::PrefsStore& s) { s.SetInt("HeightRecordKM", 320); });
  Data* data = env.StartedData();
  EXPECT_EQ(data->heightRecord, 0);
  EXPECT_EQ(env.OnDisk()->FindInt("HeightRecordKM.corrupt"), 320);
  EXPECT_TRUE(LogHas({"error: profile", "HeightRecordKM.corrupt"}));
}

// Before StartGame the fields hold their empty defaults: a write would put them over the stored
// profile (500 coins would become the 1 just added).
TEST(ProfileWrites, NothingIsWrittenBeforeTheProfileIsLoaded) {
  struct Case {
    const char* what;
    std::function<void(Data&)> write;
  };
  const Case cases[] = {
      {"AddCoins", [](Data& d) { EXPECT_FALSE(d.AddCoins(1)); }},
      {"SaveCoins", [](Data& d) { d.SaveCoins(); }},
      {"SaveRecord", [](Data& d) { d.SaveRecord(); }},
      {"SaveSelectedBirdIndex", [](Data& d) { d.SaveSelectedBirdIndex(); }},
      {"SaveLevels", [](Data& d) { d.SaveLevels(); }},
      {"SaveBirds", [](Data& d) { d.SaveBirds(); }},
      {"SaveSettings", [](Data& d) { d.SaveSettings(); }},
      {"IsSoundEnbled", [](Data& d) { d.SetIsSoundEnbled(false); }},
      {"IsMusicEnbled", [](Data& d) { d.SetIsMusicEnbled(false); }},
  };
  const std::string levels = LevelsTextWithStars(12);
  auto seed = [&](eng::PrefsStore& s) {
    s.SetInt("Coins", 500);
    s.SetInt("Record", 70);
    s.SetInt("HeightRecordKM", 90);
    s.SetInt("SelectedBirdIndex", 1);
    s.SetString("LevelsData", levels);
    s.SetString("BirdsData", kFreshBirdsText);
    s.SetInt("Sound", 1);
    s.SetInt("Music", 1);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Env env;
    env.Seed(seed);
    const eng::Json stored = env.OnDisk()->ToJson();
    eng::Log::Clear();
    Data* data = env.MakeData();
    c.write(*data);
    data->SaveUserName("Pilot");  // a name is no field of the loaded profile: it may be saved
    eng::Json expected = stored;
    expected["UserName"] = "Pilot";
    expected["Entries"] = 1;
    eng::Json now = env.OnDisk()->ToJson();
    now["Entries"] = 1;  // counted at creation, reaching the device with the next flush
    EXPECT_EQ(now, expected);
    EXPECT_TRUE(LogHas({"warning: profile", "before the profile is loaded"}));

    // Loaded, the profile is what was stored, and writes go through.
    data->StartGame();
    EXPECT_EQ(data->coins, 500);
    EXPECT_EQ(data->scoresRecord, 70);
    EXPECT_EQ(data->selectedBirdIndex, 1);
    EXPECT_EQ(skybird::StarredLevelCount(data->GetLevels()), 12);
    EXPECT_TRUE(data->IsSoundEnbled());
    EXPECT_TRUE(data->AddCoins(1));
    EXPECT_EQ(env.OnDisk()->GetInt("Coins"), 501);
  }
}

/// Counts coin hook calls and what the profile showed at that moment.
class CoinWatcher : public eng::Component {
 public:
  void OnCoins() {
    ++calls;
    seenCoins = Data::Instance()->coins;
    seenStored = Data::Store().GetInt("Coins", -1);
  }
  int calls = 0;
  int seenCoins = -1;
  int seenStored = -1;
};

TEST(ProfileCoins, AddCoinsRefusesANegativeOrOverflowingBalance) {
  struct Case {
    int start;
    int count;
    bool accepted;
    int after;
  };
  const Case cases[] = {
      {10, -15, false, 10},
      {10, -11, false, 10},
      {10, -10, true, 0},
      {10, 0, true, 10},
      {10, 25, true, 35},
      {INT_MAX - 5, 6, false, INT_MAX - 5},
      {INT_MAX - 5, 5, true, INT_MAX},
      {0, INT_MIN, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " + " + std::to_string(c.count));
    Env env;
    env.Seed([&](eng::PrefsStore& s) { s.SetInt("Coins", c.start); });
    Data* data = env.StartedData();
    auto* watcher = env.world->CreateObject("Watcher")->AddComponent<CoinWatcher>();
    data->UpdateCoins.Add(watcher, &CoinWatcher::OnCoins);

    EXPECT_EQ(data->AddCoins(c.count), c.accepted);
    EXPECT_EQ(data->coins, c.after);
    EXPECT_EQ(env.OnDisk()->GetInt("Coins"), c.after);
    if (c.accepted) {
      // The hook runs after the change and before the balance is stored.
      EXPECT_EQ(watcher->calls, 1);
      EXPECT_EQ(watcher->seenCoins, c.after);
      EXPECT_EQ(watcher->seenStored, c.start);
    } else {
      EXPECT_EQ(watcher->calls, 0);
    }
  }
}

TEST(ProfileSettings, TheSwitchesAreStoredAndReachTheAudio) {
  Env env;
  env.world->CreateObject("AudioManager")->AddComponent<skybird::AudioManager>();
  eng::AudioListener::SetVolume(0);
  Data* data = env.StartedData();
  // A fresh profile has the sound on.
  EXPECT_FLOAT_EQ(eng::AudioListener::Volume(), 1);

  data->SetIsSoundEnbled(false);
  EXPECT_EQ(data->isSoundEnbled, 0);
  EXPECT_FLOAT_EQ(eng::AudioListener::Volume(), 0);
  EXPECT_EQ(env.OnDisk()->GetInt("Sound", -1), 0);
  data->SetIsMusicEnbled(false);
  EXPECT_EQ(env.OnDisk()->GetInt("Music", -1), 0);

  // Switched off, the profile starts silent next time.
  env.Restart();
  env.world->CreateObject("AudioManager")->AddComponent<skybird::AudioManager>();
  eng::AudioListener::SetVolume(1);
  Data* again = env.StartedData();
  EXPECT_FALSE(again->IsSoundEnbled());
  EXPECT_FALSE(again->IsMusicEnbled());
  EXPECT_FLOAT_EQ(eng::AudioListener::Volume(), 0);

  again->SetIsSoundEnbled(true);
  EXPECT_FLOAT_EQ(eng::AudioListener::Volume(), 1);
  EXPECT_EQ(env.OnDisk()->GetInt("Sound", -1), 1);
}

TEST(ProfileName, AGeneratedNameLastsOneRunAndASavedOneIsKept) {
  Env env;
  Data* data = env.StartedData();
  const std::string name = data->GetUserName();
  EXPECT_TRUE(std::regex_match(
      name, std::regex("(Fantasy|Air|Fire|Astro|Captain|Super|Mega|Crazy|Cool|Santa)"
                       "(Frog|Bird|Parrot|Man|Woolf|Fox|Kiborg|King|Jack|Sparrow)"
                       "(0|[1-9][0-9]{0,2})")))
      << name;
  EXPECT_EQ(data->GetUserName(), name);
  EXPECT_FALSE(env.OnDisk()->HasKey("UserName"));

  data->SaveUserName("Pilot7");
  EXPECT_EQ(data->GetUserName(), "Pilot7");
  env.Restart();
  EXPECT_EQ(env.StartedData()->GetUserName(), "Pilot7");
}

// Every generated name is a word of each list and a number from 0 to 999: over many draws
// every word and every number turns up, and nothing else. The world's random source is seeded
// here, so the test does not lean on how a run seeds it.
TEST(ProfileName, GeneratedNamesUseEveryWordAndEveryNumberFrom0To999) {
  Env env;
  Data* data = env.StartedData();
  env.world->random().Seed(20240611);
  std::set<std::string> first, second;
  std::set<int> numbers;
  const std::regex decimal("0|[1-9][0-9]*");
  for (int i = 0; i < 20000; ++i) {
    data->userName.clear();  // as at the start of another run
    const std::string name = data->GetUserName();
    std::size_t at = std::string::npos;
    for (const std::string& w : data->names1)
      if (name.rfind(w, 0) == 0) {
        first.insert(w);
        at = w.size();
      }
    ASSERT_NE(at, std::string::npos) << name;
    std::size_t digits = std::string::npos;
    for (const std::string& w : data->names2)
      if (name.compare(at, w.size(), w) == 0) {
        second.insert(w);
        digits = at + w.size();
      }
    ASSERT_NE(digits, std::string::npos) << name;
    const std::string number = name.substr(digits);
    ASSERT_TRUE(std::regex_match(number, decimal)) << name;
    numbers.insert(std::stoi(number));
  }
  EXPECT_EQ(first.size(), data->names1.size());
  EXPECT_EQ(second.size(), data->names2.size());
  EXPECT_EQ(*numbers.begin(), 0);
  EXPECT_EQ(*numbers.rbegin(), 999);
  EXPECT_EQ(numbers.size(), 1000u);
  EXPECT_FALSE(env.OnDisk()->HasKey("UserName")) << "a generated name is not stored";
}

}  // namespace
