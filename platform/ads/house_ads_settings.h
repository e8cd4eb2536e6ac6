// How the house advertisements behave: whether loads succeed and how long they take.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace skybird::platform {

/// The house SDK serves the game's own advertisements, so "fill" (whether a load finds an
/// advertisement) is a setting rather than a property of a market. Tests and manual checks set
/// it to see the game's failure paths.
///
/// From the environment:
///   SKYBIRD_ADS_FILL        "always" (default), "never", or a chance between 0 and 1 ("0.5")
///   SKYBIRD_ADS_LOAD_DELAY  seconds a load takes, 0 to 30 (default 0.75)
/// A value that does not parse is logged and the default kept.
struct HouseAdsSettings {
  enum class Fill { Always, Never, Chance };

  Fill fill = Fill::Always;
  /// Chance of a load succeeding, for Fill::Chance.
  double chance = 1;
  /// Seconds of wall-clock time between a load and its answer.
  double loadDelaySeconds = 0.75;
  /// Seed of the fill draws; 0 draws a fresh seed.
  std::uint32_t seed = 0;

  static constexpr double kMaxLoadDelay = 30;

  static HouseAdsSettings FromEnvironment();
  /// Applies a SKYBIRD_ADS_FILL text; false (and nothing changed) when it is not one.
  bool ParseFill(const std::string& text);
  /// Applies a SKYBIRD_ADS_LOAD_DELAY text; false (and nothing changed) when it is not one.
  bool ParseLoadDelay(const std::string& text);
};

}  // namespace skybird::platform
