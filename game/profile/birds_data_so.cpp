// The bird catalogue: reading content/birds.json, the stat rule and the availability test.
#include "game/profile/birds_data_so.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/core/json_file.h"
#include "engine/core/world.h"
#include "game/profile/record_json.h"

namespace skybird {

namespace {

// The menu and the level HUD draw hit points as three icons.
constexpr int kMaxHitPoints = 3;

// Narrows a 64-bit result to int by clamping, so 3,000,000,000 becomes 2,147,483,647 instead of
// wrapping to a negative number.
int Saturate(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

// Start 10, step 5 and level 3 give 25. The level comes from the profile and can be any int, so
// the sum is made in 64 bits, where the product of two ints plus a third always fits, and only
// then clamped.
int Stat(int start, int step, int level) {
  return Saturate(static_cast<std::int64_t>(start) + static_cast<std::int64_t>(step) * level);
}

struct IntField {
  const char* name;
  int BirdData::*member;
};

// Drives both the reading in ParseBirdsCatalogue and the negative check in Unplayable. An integer
// field of BirdData left out of this table is neither read from the catalogue nor checked for a
// negative value.
constexpr IntField kIntFields[] = {
    {"maxShots", &BirdData::maxShots},
    {"startShots", &BirdData::startShots},
    {"stepsShotsCount", &BirdData::stepsShotsCount},
    {"startShotsPrice", &BirdData::startShotsPrice},
    {"maxPower", &BirdData::maxPower},
    {"startPower", &BirdData::startPower},
    {"stepsPowerCount", &BirdData::stepsPowerCount},
    {"startPowerPrice", &BirdData::startPowerPrice},
    {"maxHP", &BirdData::maxHP},
    {"startHP", &BirdData::startHP},
    {"stepsHPCount", &BirdData::stepsHPCount},
    {"startHPPrice", &BirdData::startHPPrice},
    {"openOnLevel", &BirdData::openOnLevel},
};

// What the game needs of an entry to play with it; "" when it is fine.
std::string Unplayable(const BirdData& b) {
  if (b.maxShots <= 0) return "maxShots must be above 0 (it divides the ammunition bar)";
  if (b.maxPower <= 0) return "maxPower must be above 0 (it divides the power bar)";
  if (b.startHP <= 0) return "startHP must be above 0 (the bird would lose as the level starts)";
  if (b.maxHP > kMaxHitPoints)
    return "maxHP must be at most " + std::to_string(kMaxHitPoints) + " (the hit-point icons)";
  // Zero passes here: a step of 0 simply means a stat that cannot be upgraded, which
  // MaxUpgradeLevel answers with 0 levels.
  for (const IntField& f : kIntFields)
    if (b.*f.member < 0) return std::string(f.name) + " must not be negative";
  if (b.openOnLevel > kCampaignLevelCount)
    return "openOnLevel must be at most " + std::to_string(kCampaignLevelCount);
  return "";
}

}  // namespace

// The values fill BirdStats by position, so their order must match its members: shots, power, hit
// points. The catalogue's max values are not applied here; a level past MaxUpgradeLevel keeps
// raising the stat.
BirdStats StatsFor(const BirdData& bird, const BirdDynamicData& levels) {
  return {Stat(bird.startShots, bird.stepsShotsCount, levels.shotsValue),
          Stat(bird.startPower, bird.stepsPowerCount, levels.powerValue),
          Stat(bird.startHP, bird.stepsHPCount, levels.HpValue)};
}

// Counts the steps from start to max, rounded up. Start 10, step 10, max 25: the gap is 15, (15 +
// 9) / 10 = 2 levels, and Stat then gives 30, past the max. The first test also keeps a step of 0
// out of the division.
int MaxUpgradeLevel(int start, int step, int max) {
  if (step <= 0 || start >= max) return 0;
  const std::int64_t gap = static_cast<std::int64_t>(max) - start;
  return Saturate((gap + step - 1) / step);
}

// Either rule is enough: enough starred levels, or the profile's own unlock flag. The two lists
// are bounds-checked separately, since the profile may hold fewer records than the catalogue; an
// index beyond both is unavailable.
bool IsBirdAvailable(const BirdsDataSO& catalogue, const Birds& profile,
                     const std::vector<LevelData>& levels, int index) {
  if (index < 0) return false;
  const auto i = static_cast<std::size_t>(index);
  if (i < catalogue.info.size() && catalogue.info[i].openOnLevel <= StarredLevelCount(levels))
    return true;
  return i < profile.birds.size() && profile.birds[i].isOpened;
}

// The last available index wins, whatever the current one was: with birds 0 and 2 available,
// current 1 becomes 2; with only bird 0 available, current 2 drops to 0. Current is returned
// unchanged only when no bird is available.
int HighestAvailableBird(const BirdsDataSO& catalogue, const Birds& profile,
                         const std::vector<LevelData>& levels, int current) {
  const int count = static_cast<int>(catalogue.info.size());
  for (int i = 0; i < count; ++i)
    if (IsBirdAvailable(catalogue, profile, levels, i)) current = i;
  return current;
}

// Stops at the first problem and returns null with the error naming the file and, for a bad entry,
// its index; a partly read catalogue is never handed out.
std::shared_ptr<const BirdsDataSO> ParseBirdsCatalogue(const std::string& text,
                                                       const std::string& file,
                                                       std::string& error) {
  nlohmann::json doc;
  if (!eng::ParseJsonText(text, file, doc, error)) return nullptr;
  if (!doc.is_object()) {
    error = file + ": not a JSON object";
    return nullptr;
  }
  auto it = doc.find("info");
  if (it == doc.end() || !it->is_array()) {
    error = file + ": expected {\"info\": [one entry per bird]}";
    return nullptr;
  }
  auto catalogue = std::make_shared<BirdsDataSO>();
  for (std::size_t i = 0; i < it->size(); ++i) {
    const nlohmann::json& e = (*it)[i];
    const std::string where = file + ": info[" + std::to_string(i) + "]";
    if (!e.is_object()) {
      error = where + " is not an object";
      return nullptr;
    }
    BirdData bird;
    if (auto n = e.find("name"); n != e.end()) {
      if (!n->is_string()) {
        error = where + ".name is not a text";
        return nullptr;
      }
      bird.name = n->get<std::string>();
    }
    for (const IntField& f : kIntFields) {
      // ReadInt accepts a missing member and keeps its default, which the stored profile relies
      // on. A catalogue entry must state every number, so presence is tested first.
      if (!e.contains(f.name)) {
        error = where + "." + f.name + " is missing";
        return nullptr;
      }
      std::string why;
      if (!record_json::ReadInt(e, f.name, bird.*f.member, why)) {
        error = where + ": " + why;
        return nullptr;
      }
    }
    if (const std::string why = Unplayable(bird); !why.empty()) {
      error = where + ": " + why;
      return nullptr;
    }
    catalogue->info.push_back(std::move(bird));
  }
  // Only too few entries are refused; extra ones stay in the catalogue, and HighestAvailableBird
  // considers them too.
  if (catalogue->info.size() < static_cast<std::size_t>(kBirdCount)) {
    error = file + ": the game has " + std::to_string(kBirdCount) + " birds, the catalogue lists " +
            std::to_string(catalogue->info.size());
    return nullptr;
  }
  return catalogue;
}

// The loader holds its own copy of contentDir, because it is called after this function has
// returned. The name "birds" reads birds.json in that folder.
void InstallProfileLoaders(eng::World& world, const std::string& contentDir) {
  world.assets().SetLoader<BirdsDataSO>(
      [contentDir](const std::string& name,
                   std::string& error) -> std::shared_ptr<const BirdsDataSO> {
        // Names stay inside the content folder: content cannot reach other files by "..".
        if (name.empty() || name.front() == '/' || name.find("..") != std::string::npos) {
          error = "'" + name + "' is not a catalogue name such as \"birds\"";
          return nullptr;
        }
        const std::string file = name + ".json";
        std::string text;
        switch (eng::ReadTextFileUpTo(contentDir + "/" + file, eng::kMaxJsonFileBytes, text)) {
          case eng::TextFileRead::kCannotRead:
            error = file + ": cannot read the file";
            return nullptr;
          case eng::TextFileRead::kTooLarge:
            error = eng::TooLargeError(file);
            return nullptr;
          case eng::TextFileRead::kOk:
            break;
        }
        return ParseBirdsCatalogue(text, file, error);
      });
}

}  // namespace skybird
