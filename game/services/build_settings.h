// The build's settings: the game's identifiers on the outside services and its store page.
#pragma once

#include <filesystem>
#include <string>

namespace skybird {

/// What the game is called on the services it talks to, read from content/settings.json:
///   {"backend": {"titleId": ..., "url": ...},
///    "ads": {"interstitialUnitId": ..., "rewardedUnitId": ...},
///    "gameServices": {"heightLeaderboardId": ..., "sunglassesAchievementId": ...,
///                     "bubbleAchievementId": ..., "capAchievementId": ...},
///    "store": {"pageUrl": ...}}
/// A missing or broken file, or a member that is missing or not a string, is logged and keeps
/// the default (the values the game ships with), so the game always runs.
struct BuildSettings {
  std::string backendTitleId;
  /// The game backend server's address (http or https); empty: the local stand-ins.
  std::string backendUrl;
  std::string interstitialUnitId;
  std::string rewardedUnitId;
  std::string heightLeaderboardId;
  std::string sunglassesAchievementId;
  std::string bubbleAchievementId;
  std::string capAchievementId;
  std::string storePageUrl;

  /// The values the game ships with (the same as content/settings.json).
  static BuildSettings Defaults();
  /// Reads FILE over the defaults; problems are logged, never thrown.
  static BuildSettings Load(const std::filesystem::path& file);
  /// "settings.json" inside CONTENT_DIR.
  static std::filesystem::path FilePath(const std::filesystem::path& contentDir);

  /// The settings of this run: those of the last LoadCurrent, else the defaults (logged once).
  static const BuildSettings& Current();
  /// Reads CONTENT_DIR/settings.json as the settings of this run (the driver, at start-up).
  static void LoadCurrent(const std::filesystem::path& contentDir);
  /// Sets the settings of this run directly (tests).
  static void SetCurrent(const BuildSettings& settings);
};

}  // namespace skybird
