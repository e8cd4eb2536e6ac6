// The profile as one JSON document that moves to another device: what goes, what a received one
// must pass before it replaces the player's own, and what it holds in a player's words.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace eng {
class PrefsStore;
}

namespace skybird {

/// What a profile has, as the player is asked before one replaces another.
struct ProfileSummary {
  int stars = 0;  ///< stars of every campaign level together
  int coins = 0;
  int birds = 0;  ///< birds unlocked
};

/// Keys that belong to the device, not the player (the window's full screen, the backups of
/// damaged values kept aside): they neither leave nor are replaced.
bool IsDeviceKey(const std::string& key);

/// Every key of STORE but the device's, as a JSON object of numbers and texts.
nlohmann::json ProfileDocument(const eng::PrefsStore& store);

/// Whether DOC can become the profile: an object the store takes (32-bit whole numbers and
/// texts), with the records the profile reads ("LevelsData", "BirdsData") readable, stars 0 to
/// 3, counts (coins, records, the selected bird) not negative and a language the labels carry.
/// False, with WHY, for anything else.
bool CheckProfileDocument(const nlohmann::json& doc, std::string& why);

/// DOC's stars, coins and unlocked birds (what cannot be read counts as none).
ProfileSummary Summarize(const nlohmann::json& doc);

}  // namespace skybird
