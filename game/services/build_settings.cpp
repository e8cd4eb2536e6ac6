// Build settings: read from content/settings.json over the shipped defaults.
#include "game/services/build_settings.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "engine/core/json_file.h"
#include "engine/core/log.h"

namespace skybird {

namespace {

using Json = nlohmann::json;

// Ties one "group.key" place in the JSON file to the string field it fills. The pointer to member
// lets Load handle each setting in one loop, without a branch per field.
struct Member {
  const char* group;
  const char* key;
  std::string BuildSettings::*field;
};

// Load reads just the members listed here, so a new field in BuildSettings keeps its default,
// whatever the file says, until it gets a row.
constexpr Member kMembers[] = {
    {"backend", "titleId", &BuildSettings::backendTitleId},
    {"backend", "url", &BuildSettings::backendUrl},
    {"ads", "interstitialUnitId", &BuildSettings::interstitialUnitId},
    {"ads", "rewardedUnitId", &BuildSettings::rewardedUnitId},
    {"gameServices", "heightLeaderboardId", &BuildSettings::heightLeaderboardId},
    {"gameServices", "sunglassesAchievementId", &BuildSettings::sunglassesAchievementId},
    {"gameServices", "bubbleAchievementId", &BuildSettings::bubbleAchievementId},
    {"gameServices", "capAchievementId", &BuildSettings::capAchievementId},
    {"store", "pageUrl", &BuildSettings::storePageUrl},
};

// The settings stay unset until LoadCurrent, SetCurrent or the first Current fills them.
struct CurrentSettings {
  std::optional<BuildSettings> settings;
  bool toldDefaults = false;
};

// A function-local static is built on first use, so a caller running during static initialization
// still finds it ready.
CurrentSettings& State() {
  static CurrentSettings state;
  return state;
}

}  // namespace

BuildSettings BuildSettings::Defaults() {
  BuildSettings s;
  s.backendTitleId = "5B1D2";
  s.interstitialUnitId = "house-ads/skybird/interstitial";
  s.rewardedUnitId = "house-ads/skybird/rewarded";
  s.heightLeaderboardId = "leaderboard_height_record";
  s.sunglassesAchievementId = "achievement_sunglasses";
  s.bubbleAchievementId = "achievement_bubble";
  s.capAchievementId = "achievement_cap";
  s.storePageUrl = "https://store.example.com/apps/details?id=com.skybird.game";
  return s;
}

std::filesystem::path BuildSettings::FilePath(const std::filesystem::path& contentDir) {
  return contentDir / "settings.json";
}

// Starts from the defaults and writes over them member by member. The early returns come before
// the first write, so a file that fails as a whole gives exactly the defaults.
BuildSettings BuildSettings::Load(const std::filesystem::path& file) {
  BuildSettings s = Defaults();
  const std::string where = "build settings " + file.string();
  std::string text;
  switch (eng::ReadTextFileUpTo(file.string(), eng::kMaxJsonFileBytes, text)) {
    case eng::TextFileRead::kCannotRead:
      eng::Log::Warning(where + " cannot be read; using the shipped values");
      return s;
    case eng::TextFileRead::kTooLarge:
      eng::Log::Error(eng::TooLargeError(where) + "; using the shipped values");
      return s;
    case eng::TextFileRead::kOk:
      break;
  }
  Json doc;
  std::string error;
  if (!eng::ParseJsonText(text, where, doc, error)) {
    eng::Log::Error(error + "; using the shipped values");
    return s;
  }
  if (!doc.is_object()) {
    eng::Log::Error(where + " is not a JSON object; using the shipped values");
    return s;
  }
  // Members fail one at a time: with {"backend": {"titleId": 7}} the number is logged and "5B1D2"
  // stays, then "url" is reported missing, and the loop goes on.
  for (const Member& m : kMembers) {
    const std::string name = std::string(m.group) + "." + m.key;
    auto group = doc.find(m.group);
    // The order matters: the end iterator must not be dereferenced, and the key must exist before
    // operator[] below, which would otherwise insert a null.
    if (group == doc.end() || !group->is_object() || !group->contains(m.key)) {
      eng::Log::Warning(where + ": " + name + " is missing; using \"" + s.*m.field + "\"");
      continue;
    }
    const Json& value = (*group)[m.key];
    if (!value.is_string()) {
      eng::Log::Error(where + ": " + name + " is not a string; using \"" + s.*m.field + "\"");
      continue;
    }
    s.*m.field = value.get<std::string>();
  }
  return s;
}

// The reference points into the shared state, so a later LoadCurrent or SetCurrent changes what
// its holder sees. Copy a value that must stay fixed.
const BuildSettings& BuildSettings::Current() {
  CurrentSettings& state = State();
  if (!state.settings) {
    if (!state.toldDefaults)
      eng::Log::Info("build settings: no settings file was read; using the shipped values");
    state.toldDefaults = true;
    state.settings = Defaults();
  }
  return *state.settings;
}

// Replaces the settings as a whole: members missing from this file go back to the defaults, not to
// the values loaded before.
void BuildSettings::LoadCurrent(const std::filesystem::path& contentDir) {
  State().settings = Load(FilePath(contentDir));
}

void BuildSettings::SetCurrent(const BuildSettings& settings) {
  State().settings = settings;
}

}  // namespace skybird
