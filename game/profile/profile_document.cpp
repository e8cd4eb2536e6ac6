// Profile documents: the store's keys minus the device's, checked as the profile reads them.
#include "game/profile/profile_document.h"

#include <algorithm>

#include "engine/storage/prefs_store.h"
#include "game/profile/birds.h"
#include "game/profile/data.h"
#include "game/profile/levels_data.h"

namespace skybird {

using Json = nlohmann::json;

bool IsDeviceKey(const std::string& key) {
  // The marker counts anywhere in the key, so "BirdsData.corrupt" and "BirdsData.corrupt2" both
  // match.
  return key == "Fullscreen" || key.find(".corrupt") != std::string::npos;
}

Json ProfileDocument(const eng::PrefsStore& store) {
  Json doc = store.ToJson();
  for (auto it = doc.begin(); it != doc.end();) {
    // erase invalidates the iterator and returns the one after it, so only the branch that keeps a
    // key advances.
    if (IsDeviceKey(it.key()))
      it = doc.erase(it);
    else
      ++it;
  }
  return doc;
}

bool CheckProfileDocument(const Json& doc, std::string& why) {
  // The store's own rules first, on a store that lives in memory only.
  eng::PrefsStore scratch;
  if (!scratch.ImportJson(doc, why)) return false;
  for (const char* key : {"Coins", "HeightRecordKM", "Record", "SelectedBirdIndex", "Entries",
                          "Attempts"}) {
    // A key that is absent passes; only what the document holds is checked.
    if (!doc.contains(key)) continue;
    const std::optional<int> v = scratch.FindInt(key);
    if (!v || *v < 0) {
      why = std::string("\"") + key + "\" must be a whole number, not negative";
      return false;
    }
  }
  if (doc.contains("LevelsData")) {
    LevelsData levels;
    const std::optional<std::string> text = scratch.FindString("LevelsData");
    if (!text || !ParseStoredJson(*text, levels, why)) {
      // The right side is built before the assignment, so why still holds the parse error here, as
      // in "LevelsData": not valid JSON. Without a text nothing was parsed, hence the fixed words.
      why = "\"LevelsData\": " + (text ? why : std::string("not a text"));
      return false;
    }
    // ParseStoredJson accepts any int as a star count, so the range is checked here: 3 passes, 4
    // and -1 are refused.
    for (const LevelData& l : levels.levelsData)
      if (l.starsCount < 0 || l.starsCount > kMaxLevelStars) {
        why = "\"LevelsData\": level " + std::to_string(l.levelNumber) + " has " +
              std::to_string(l.starsCount) + " stars";
        return false;
      }
  }
  if (doc.contains("BirdsData")) {
    Birds birds;
    const std::optional<std::string> text = scratch.FindString("BirdsData");
    if (!text || !ParseStoredJson(*text, birds, why)) {
      why = "\"BirdsData\": " + (text ? why : std::string("not a text"));
      return false;
    }
    for (const BirdDynamicData& b : birds.birds)
      if (b.HpValue < 0 || b.shotsValue < 0 || b.powerValue < 0) {
        why = "\"BirdsData\": an upgrade level is negative";
        return false;
      }
  }
  if (doc.contains("Language")) {
    const std::optional<std::string> tag = scratch.FindString("Language");
    const auto& known = Data::LabelLanguages();
    // An empty tag is accepted without a lookup; any other must match an entry of LabelLanguages
    // exactly.
    if (!tag || (!tag->empty() && std::find(known.begin(), known.end(), *tag) == known.end())) {
      why = "\"Language\" is no language the labels carry";
      return false;
    }
  }
  // A caller may pass in a string that already holds text; success leaves it empty.
  why.clear();
  return true;
}

ProfileSummary Summarize(const Json& doc) {
  ProfileSummary s;
  // value() throws on anything but an object, so other documents return the zero summary first.
  if (!doc.is_object()) return s;
  // An absent key yields a null value, which fails the type test below and leaves the count at 0.
  // A stored -5 also shows as 0.
  const Json coins = doc.value("Coins", Json());
  if (coins.is_number_integer()) s.coins = std::max(0, coins.get<int>());
  std::string error;
  LevelsData levels;
  const Json levelsText = doc.value("LevelsData", Json());
  // Each record is clamped before it is added: star counts 3, 5 and -1 sum to 3 + 3 + 0 = 6. An
  // unreadable text adds nothing, and its error is dropped.
  if (levelsText.is_string() && ParseStoredJson(levelsText.get<std::string>(), levels, error))
    for (const LevelData& l : levels.levelsData)
      s.stars += std::clamp(l.starsCount, 0, kMaxLevelStars);
  Birds birds;
  const Json birdsText = doc.value("BirdsData", Json());
  if (birdsText.is_string() && ParseStoredJson(birdsText.get<std::string>(), birds, error))
    s.birds = static_cast<int>(std::count_if(birds.birds.begin(), birds.birds.end(),
                                             [](const BirdDynamicData& b) { return b.isOpened; }));
  return s;
}

}  // namespace skybird
