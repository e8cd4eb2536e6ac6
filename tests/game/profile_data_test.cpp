// The player profile: a fresh install, loading what earlier runs stored, damaged stored texts,
// coins, settings and the player name.
#include <gtest/gtest.h>

#include <climits>
#include <regex>

#include "engine/audio/audio_listener.h"
#include "engine/core/log.h"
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
  ASSERT_EQ(data->GetLevels().size(), 31u);
  for (int i = 0; i < 31; ++i) {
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
    s.SetString("LevelsData", LevelsTextWithStars(31));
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

TEST(ProfileLevels, AStoredLevelListIsUsedAsStored) {
  Env env;
  const std::string five =
      "{\"levelsData\":[{\"levelNumber\":1,\"starsCount\":3},{\"levelNumber\":2,\"starsCount\":1},"
      "{\"levelNumber\":3,\"starsCount\":0},{\"levelNumber\":4,\"starsCount\":0},"
      "{\"levelNumber\":5,\"starsCount\":0}]}";
  env.Seed([&](eng::PrefsStore& s) { s.SetString("LevelsData", five); });
  Data* data = env.StartedData();
  ASSERT_EQ(data->GetLevels().size(), 5u);
  EXPECT_EQ(data->GetLevels()[0].starsCount, 3);
  EXPECT_EQ(env.OnDisk()->GetString("LevelsData"), five);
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
    EXPECT_EQ(data->birdsData.birds.size(), 3u);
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

TEST(ProfileRecords, RecordWithoutHeightLeavesTheHeightUnset) {
  Env env;
  env.Seed([](eng::PrefsStore& s) { s.SetInt("Record", 42); });
  Data* data = env.StartedData();
  EXPECT_EQ(data->scoresRecord, 42);
  EXPECT_EQ(data->heightRecord, -1);
  EXPECT_FALSE(env.OnDisk()->HasKey("HeightRecordKM"));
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

}  // namespace
