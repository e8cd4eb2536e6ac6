// The bird catalogue: the shipped content, the stat rule, availability and refused files.
#include <gtest/gtest.h>

#include <climits>

#include "engine/core/world.h"
#include "game/profile/birds_data_so.h"

namespace {

using skybird::BirdData;
using skybird::BirdDynamicData;
using skybird::BirdsDataSO;

// Tests the catalogue at two levels. The shipped-content and loader tests go through a world's
// asset store, which needs InstallProfileLoaders called on that world before Get. The others pass
// records or JSON text made on the spot straight to StatsFor, IsBirdAvailable and
// ParseBirdsCatalogue, so tuning the shipped birds does not disturb them. The tests share no
// state; a failed load shows as an empty pointer with the reason in `error`.
std::shared_ptr<const BirdsDataSO> Shipped(eng::World& world, std::string& error) {
  skybird::InstallProfileLoaders(world, SKYBIRD_TEST_CONTENT_DIR);
  return world.assets().Get<BirdsDataSO>(skybird::kBirdsCatalogueAsset, error).ptr;
}

TEST(BirdCatalogue, TheShippedBirdsGetStrongerWithEachIndex) {
  eng::World world;
  std::string error;
  const auto catalogue = Shipped(world, error);
  ASSERT_TRUE(catalogue) << error;
  ASSERT_EQ(catalogue->info.size(), 3u);
  // These pin the shipped openOnLevel values, so a change to them in the content must be made here
  // too. The profile tests expect a fresh bird list to unlock at the same 9 and 21 starred levels.
  const int openOn[] = {0, 9, 21};
  for (std::size_t i = 0; i < 3; ++i) {
    const BirdData& b = catalogue->info[i];
    SCOPED_TRACE(b.name);
    EXPECT_EQ(b.openOnLevel, openOn[i]);
    EXPECT_GT(b.maxShots, 0);
    EXPECT_LE(b.maxHP, 3);
    EXPECT_GT(b.startHP, 0);
    // Every upgrade path ends at or below its ceiling, so the menu can tell when it is full.
    EXPECT_LE(b.startShots, b.maxShots);
    EXPECT_LE(b.startPower, b.maxPower);
    EXPECT_LE(b.startHP, b.maxHP);
    // The first bird has no weaker neighbour, and i - 1 would wrap around for an unsigned 0.
    if (i == 0) continue;
    const BirdData& weaker = catalogue->info[i - 1];
    EXPECT_GT(b.startShots, weaker.startShots);
    EXPECT_GT(b.maxShots, weaker.maxShots);
    EXPECT_GT(b.startPower, weaker.startPower);
    EXPECT_GT(b.maxPower, weaker.maxPower);
    // Hit points may tie between neighbours: they must lie between 1 and 3, which leaves little
    // room to rise, while shots and power have to grow strictly.
    EXPECT_GE(b.startHP, weaker.startHP);
    EXPECT_GE(b.maxHP, weaker.maxHP);
  }
}

TEST(BirdCatalogue, StatsFollowTheUpgradeLevels) {
  BirdData b;
  b.startShots = 20;
  b.stepsShotsCount = 4;
  b.startPower = 30;
  b.stepsPowerCount = 10;
  b.startHP = 1;
  b.stepsHPCount = 1;
  struct Case {
    BirdDynamicData levels;
    int shots, power, hp;
  };
  // Each stat is start + step * level. In the second case shots are 20 + 4 * 3 = 32, power 30 + 10
  // * 1 = 40 and hp 1 + 1 * 2 = 3; three different levels expose a mix-up of fields. The third
  // case shows that a closed bird gets its stats by the same rule.
  const Case cases[] = {
      {{true, 0, 0, 0}, 20, 30, 1},
      // HpValue, shotsValue, powerValue each pick their own stat.
      {{true, 2, 3, 1}, 32, 40, 3},
      {{false, 0, 5, 0}, 40, 30, 1},
      // Absurd stored levels saturate instead of wrapping around.
      {{true, 0, INT_MAX, 0}, INT_MAX, 30, 1},
  };
  for (const Case& c : cases) {
    const skybird::BirdStats s = skybird::StatsFor(b, c.levels);
    EXPECT_EQ(s.shots, c.shots);
    EXPECT_EQ(s.power, c.power);
    EXPECT_EQ(s.hp, c.hp);
  }
}

TEST(BirdCatalogue, ABirdIsAvailableByStarsOrByItsUnlock) {
  BirdsDataSO catalogue;
  catalogue.info.resize(3);
  catalogue.info[0].openOnLevel = 0;
  catalogue.info[1].openOnLevel = 9;
  catalogue.info[2].openOnLevel = 21;
  // Builds the whole campaign with one star on each of the first `starred` levels: levels(9) stars
  // 1 to 9 and leaves the rest at 0.
  auto levels = [](int starred) {
    std::vector<skybird::LevelData> out;
    for (int n = 1; n <= skybird::kCampaignLevelCount; ++n) out.push_back({n, n <= starred ? 1 : 0});
    return out;
  };
  const skybird::Birds closed{{{}, {}, {}}};
  skybird::Birds secondBought = closed;
  secondBought.birds[1].isOpened = true;

  struct Case {
    int starred;
    const skybird::Birds* profile;
    std::vector<bool> available;
  };
  // The pairs 8 and 9, 20 and 21 sit on either side of a threshold, so reaching openOnLevel
  // exactly is enough. The last case opens the second bird with no stars at all, and the third
  // stays closed.
  const Case cases[] = {
      {0, &closed, {true, false, false}}, {8, &closed, {true, false, false}},
      {9, &closed, {true, true, false}},  {20, &closed, {true, true, false}},
      {21, &closed, {true, true, true}},  {0, &secondBought, {true, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("starred " + std::to_string(c.starred));
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(skybird::IsBirdAvailable(catalogue, *c.profile, levels(c.starred), i),
                c.available[i])
          << "bird " << i;
  }
  // Outside both lists nothing is available.
  EXPECT_FALSE(skybird::IsBirdAvailable(catalogue, closed, levels(skybird::kCampaignLevelCount), 3));
  // With the full campaign starred, only the index can make the answer false.
  EXPECT_FALSE(skybird::IsBirdAvailable(catalogue, closed, levels(skybird::kCampaignLevelCount), -1));
}

TEST(BirdCatalogue, AFileTheGameCannotPlayWithIsRefused) {
  const std::string good =
      R"({"name": "B", "maxShots": 40, "startShots": 20, "stepsShotsCount": 4,
          "startShotsPrice": 20, "maxPower": 100, "startPower": 30, "stepsPowerCount": 10,
          "startPowerPrice": 25, "maxHP": 2, "startHP": 1, "stepsHPCount": 1,
          "startHPPrice": 60, "openOnLevel": 0})";
  // Only the third bird varies, so the count stays at three and an error about a bird must point
  // to info[2].
  auto withThird = [&](const std::string& third) {
    return "{\"info\": [" + good + ", " + good + ", " + third + "]}";
  };
  // `from` must match the text of `good` exactly, spacing included; if it is not found, replace
  // throws std::out_of_range.
  auto changed = [&](const std::string& from, const std::string& to) {
    std::string e = good;
    e.replace(e.find(from), from.size(), to);
    return withThird(e);
  };
  std::string error;
  // The unchanged text has to parse first, otherwise the refusals below could come from `good`
  // itself and not from the one edit.
  ASSERT_TRUE(skybird::ParseBirdsCatalogue(withThird(good), "birds.json", error)) << error;

  struct Case {
    std::string text;
    std::string mentions;
  };
  // Several values sit just past a limit: maxHP 4 where 3 is the most, and openOnLevel 32 in a
  // campaign of 31 levels.
  const Case cases[] = {
      {"{\"info\": [", "not valid JSON"},
      {"{\"birds\": []}", "info"},
      {"{\"info\": [" + good + ", " + good + "]}", "3 birds"},
      {changed("\"maxShots\": 40", "\"maxShots\": 0"), "info[2]: maxShots"},
      {changed("\"maxPower\": 100", "\"maxPower\": 0"), "maxPower"},
      {changed("\"startHP\": 1", "\"startHP\": 0"), "startHP"},
      {changed("\"maxHP\": 2", "\"maxHP\": 4"), "maxHP"},
      {changed("\"stepsPowerCount\": 10", "\"stepsPowerCount\": -1"), "stepsPowerCount"},
      {changed("\"openOnLevel\": 0", "\"openOnLevel\": 32"), "openOnLevel"},
      {changed("\"startHPPrice\": 60, ", ""), "info[2].startHPPrice is missing"},
      {changed("\"maxShots\": 40", "\"maxShots\": 40.5"), "maxShots"},
      {changed("\"name\": \"B\"", "\"name\": 3"), "name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mentions);
    // Cleared so that a message left by the previous case cannot satisfy the searches below.
    error.clear();
    EXPECT_FALSE(skybird::ParseBirdsCatalogue(c.text, "birds.json", error));
    EXPECT_NE(error.find("birds.json"), std::string::npos) << error;
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
  }
}

TEST(BirdCatalogue, TheLoaderStaysInsideTheContentFolder) {
  eng::World world;
  skybird::InstallProfileLoaders(world, SKYBIRD_TEST_CONTENT_DIR);
  for (const char* name : {"../birds", "/etc/passwd", "", "no_such_catalogue"}) {
    std::string error;
    EXPECT_FALSE(world.assets().Get<BirdsDataSO>(name, error)) << name;
    EXPECT_FALSE(error.empty()) << name;
  }
}

}  // namespace
