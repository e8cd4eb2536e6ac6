// Campaign progress records of the player profile: stars per level, and their stored JSON text.
#pragma once

#include <string>
#include <vector>

#include "engine/core/field_codec.h"

namespace skybird {

/// Number of campaign levels a fresh profile is built with ("Level1" to "Level31").
inline constexpr int kCampaignLevelCount = 31;

/// The most stars a level gives.
inline constexpr int kMaxLevelStars = 3;

/// One campaign level: its 1-based number (its scene is "Level" + number) and the best stars
/// earned there, 0 to 3 (0: never finished with a star).
struct LevelData {
  int levelNumber = 0;
  int starsCount = 0;
};

/// Every campaign level in level order: record i is level i + 1 once the profile is loaded
/// (a stored list is repaired into that shape, see RepairLevelList).
struct LevelsData {
  std::vector<LevelData> levelsData;
};

/// What RepairLevelList changed in a stored list.
struct LevelListRepair {
  std::vector<int> outOfRange;  ///< numbers outside 1 to the campaign's count, dropped
  std::vector<int> repeated;    ///< numbers stored more than once (the best stars kept)
  std::vector<int> missing;     ///< numbers filled with records without stars
  bool reordered = false;       ///< the records were not in level order
  /// The list was not one this game wrote: worth keeping as it was.
  bool damaged() const {
    return !outOfRange.empty() || !repeated.empty() || reordered || (!missing.empty() && !grown);
  }
  bool changed() const { return damaged() || !missing.empty(); }
  /// Only records after the last stored one were missing: the campaign has grown since.
  bool grown = false;
};

/// Brings a stored list into the shape the game reads it by: one record per level 1 to COUNT
/// in order. Each level keeps the stars stored for its number (the best of repeated records);
/// other numbers are dropped and missing ones added without stars.
LevelListRepair RepairLevelList(LevelsData& levels, int count);

/// The fresh campaign: levels 1 to 31 without stars.
LevelsData MakeFreshLevels();

/// Number of levels with at least one star (the unlock count of the birds).
int StarredLevelCount(const std::vector<LevelData>& levels);

/// The stored text: {"levelsData":[{"levelNumber":1,"starsCount":0},...]}, compact, members in
/// declaration order.
std::string ToStoredJson(const LevelsData& levels);
/// Reads a stored text. Members are matched by name; a missing one keeps its default and extra
/// ones are ignored, but the list itself must be there. False (OUT untouched, ERROR saying what
/// is wrong) when the text is not JSON, has no list, or a member has the wrong kind of value.
bool ParseStoredJson(const std::string& text, LevelsData& out, std::string& error);

}  // namespace skybird

namespace eng {

/// Content and dumps write the record as its stored JSON object.
template <>
struct FieldCodec<skybird::LevelsData> {
  static Json Write(const skybird::LevelsData& v);
  static bool Read(skybird::LevelsData& v, const Json& j, FieldReader& r);
};

}  // namespace eng
