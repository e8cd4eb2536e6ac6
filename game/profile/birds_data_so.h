// The bird catalogue: the designed stats of each playable bird, and how upgrades turn into stats.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/profile/birds.h"
#include "game/profile/levels_data.h"

namespace eng {
class World;
}

namespace skybird {

/// Number of birds the game is designed for; the catalogue must hold at least this many.
inline constexpr int kBirdCount = 3;

/// Asset name of the catalogue: components hold `eng::Asset<BirdsDataSO>` fields and content
/// writes "birds" for them, which reads content/birds.json.
inline constexpr const char* kBirdsCatalogueAsset = "birds";

/// One bird as designed. Stats of an upgrade level L are start + step x L; each maximum is the
/// ceiling the upgrade panel stops at (maxShots is also the ammunition cap during a level).
struct BirdData {
  std::string name;
  int maxShots = 0;
  int startShots = 0;
  int stepsShotsCount = 0;
  int startShotsPrice = 0;
  int maxPower = 0;
  int startPower = 0;
  int stepsPowerCount = 0;
  int startPowerPrice = 0;
  int maxHP = 0;
  int startHP = 0;
  int stepsHPCount = 0;
  int startHPPrice = 0;
  /// Campaign levels with at least one star needed before the menu offers the bird.
  int openOnLevel = 0;
};

/// The catalogue: one entry per bird, in bird-index order; read-only for the whole run.
struct BirdsDataSO {
  std::vector<BirdData> info;
};

/// The in-level stats of a bird for the profile's upgrade levels (before the level's own
/// clamping: ammunition to maxShots, power to at least startPower).
struct BirdStats {
  int shots = 0;
  int power = 0;
  int hp = 0;
};
/// start + step x level for each stat, in whole numbers (saturating instead of overflowing on
/// absurd stored levels).
BirdStats StatsFor(const BirdData& bird, const BirdDynamicData& levels);

/// The highest upgrade level of a stat that the upgrade panel can reach: it sells upgrades
/// while start + step x level is below MAX, so this is the first level at or above MAX. 0 when
/// START already is, or when a STEP of 0 never gets there (no level above 0 changes the stat).
int MaxUpgradeLevel(int start, int step, int max);

/// True when the menu may offer bird INDEX: its catalogue entry asks for no more starred levels
/// than LEVELS holds, or its profile record is unlocked. False for an index outside either list.
bool IsBirdAvailable(const BirdsDataSO& catalogue, const Birds& profile,
                     const std::vector<LevelData>& levels, int index);

/// The bird the menu's selector starts on: the available one with the highest catalogue index,
/// or CURRENT when none is available.
int HighestAvailableBird(const BirdsDataSO& catalogue, const Birds& profile,
                         const std::vector<LevelData>& levels, int current);

/// Reads a catalogue file ({"info": [{"name": ..., "maxShots": ..., ...}, ...]}). Every number
/// field must be present; a catalogue the game cannot play with (fewer than three birds,
/// maxShots, maxPower or startHP not above 0, maxHP above 3, a negative value, openOnLevel
/// above 31) is refused with ERROR naming the file, the entry and the field.
std::shared_ptr<const BirdsDataSO> ParseBirdsCatalogue(const std::string& text,
                                                       const std::string& file, std::string& error);

/// Lets content name the catalogue: the asset "birds" is <contentDir>/birds.json, read once per
/// world. The driver and tests call this next to the engine's own loaders.
void InstallProfileLoaders(eng::World& world, const std::string& contentDir);

}  // namespace skybird
