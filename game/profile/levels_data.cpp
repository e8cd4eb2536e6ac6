// Campaign progress records and their stored JSON text.
#include "game/profile/levels_data.h"

#include <algorithm>

#include "game/profile/record_json.h"

namespace skybird {

namespace {

// With REQUIRED (a stored text) the list must be there; otherwise a missing one reads as empty.
bool ReadLevels(const nlohmann::json& obj, LevelsData& out, std::string& error, bool required) {
  bool ok = true;
  // FindArray returns null both for an absent list and for one of the wrong kind; ok tells them
  // apart, so it is tested first.
  const nlohmann::json* list = record_json::FindArray(obj, "levelsData", ok, error);
  if (!ok) return false;
  if (!list && required) {
    // Every text the game stores has the list; without it the text is not one of ours, and
    // reading it as no records would close every bird or drop every level.
    error = "it has no \"levelsData\" list";
    return false;
  }
  // Records collect in a local, so a failure at a late one leaves the caller's list as it was.
  LevelsData read;
  if (list) {
    for (std::size_t i = 0; i < list->size(); ++i) {
      const nlohmann::json& e = (*list)[i];
      LevelData level;
      if (!e.is_object()) {
        error = "level record " + std::to_string(i) + " is not an object";
        return false;
      }
      // An absent member is no error: a record without "levelNumber" is read as level 0, which
      // RepairLevelList then drops as out of range.
      if (!record_json::ReadInt(e, "levelNumber", level.levelNumber, error) ||
          !record_json::ReadInt(e, "starsCount", level.starsCount, error)) {
        error = "level record " + std::to_string(i) + ": " + error;
        return false;
      }
      read.levelsData.push_back(level);
    }
  }
  out = std::move(read);
  return true;
}

nlohmann::ordered_json LevelsToJson(const LevelsData& levels) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const LevelData& l : levels.levelsData) {
    nlohmann::ordered_json e;
    e["levelNumber"] = l.levelNumber;
    e["starsCount"] = l.starsCount;
    list.push_back(std::move(e));
  }
  nlohmann::ordered_json doc;
  doc["levelsData"] = std::move(list);
  return doc;
}

}  // namespace

LevelsData MakeFreshLevels() {
  LevelsData levels;
  for (int n = 1; n <= kCampaignLevelCount; ++n) levels.levelsData.push_back({n, 0});
  return levels;
}

LevelListRepair RepairLevelList(LevelsData& levels, int count) {
  LevelListRepair repair;
  // Level n goes to slot n - 1. A count of zero or less gives no slots: every stored record is
  // then out of range and the list ends up empty.
  std::vector<LevelData> byNumber(static_cast<std::size_t>(std::max(count, 0)));
  std::vector<bool> seen(byNumber.size(), false);
  int last = 0;
  for (const LevelData& stored : levels.levelsData) {
    const int n = stored.levelNumber;
    if (n < 1 || n > count) {
      repair.outOfRange.push_back(n);
      continue;
    }
    // last is the highest number in range so far, so 1, 3, 2 counts as reordered at the 2, while
    // 1, 2, 2 is only a repeat.
    if (n < last) repair.reordered = true;
    last = std::max(last, n);
    LevelData& level = byNumber[static_cast<std::size_t>(n - 1)];
    if (seen[static_cast<std::size_t>(n - 1)]) {
      repair.repeated.push_back(n);
      level.starsCount = std::max(level.starsCount, stored.starsCount);
      continue;
    }
    seen[static_cast<std::size_t>(n - 1)] = true;
    level = stored;
  }
  int highestSeen = 0;
  for (int n = 1; n <= count; ++n) {
    if (seen[static_cast<std::size_t>(n - 1)]) {
      highestSeen = n;
      continue;
    }
    repair.missing.push_back(n);
    byNumber[static_cast<std::size_t>(n - 1)] = {n, 0};
  }
  // missing was filled in ascending order, so its front is the lowest gap. With count 31, stored
  // levels 1 to 20 give 21 > 20: grown. Stored levels 1 and 3 give 2 > 3: not grown. An empty list
  // gives 1 > 0 and counts as grown.
  repair.grown = !repair.missing.empty() && repair.missing.front() > highestSeen;
  levels.levelsData = std::move(byNumber);
  return repair;
}

int StarredLevelCount(const std::vector<LevelData>& levels) {
  int n = 0;
  for (const LevelData& l : levels)
    if (l.starsCount > 0) ++n;
  return n;
}

std::string ToStoredJson(const LevelsData& levels) {
  return LevelsToJson(levels).dump();
}

bool ParseStoredJson(const std::string& text, LevelsData& out, std::string& error) {
  nlohmann::json doc;
  // The && keeps ReadLevels from running on a text that did not parse to an object, so out is not
  // touched then.
  return record_json::ParseObject(text, doc, error) &&
         ReadLevels(doc, out, error, /*required=*/true);
}

}  // namespace skybird

namespace eng {

Json FieldCodec<skybird::LevelsData>::Write(const skybird::LevelsData& v) {
  return Json::parse(skybird::ToStoredJson(v));
}

bool FieldCodec<skybird::LevelsData>::Read(skybird::LevelsData& v, const Json& j, FieldReader& r) {
  std::string error;
  if (!j.is_object()) {
    r.Fail("expected {\"levelsData\": [...]}");
    return false;
  }
  // With the list optional here, an object without it succeeds and leaves v with no records.
  if (!skybird::ReadLevels(j, v, error, /*required=*/false)) {
    r.Fail(error);
    return false;
  }
  return true;
}

}  // namespace eng
