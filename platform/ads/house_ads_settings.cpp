// Reading the house advertisement settings from the environment.
#include "platform/ads/house_ads_settings.h"

#include <cmath>
#include <cstdlib>
#include <exception>

#include "engine/core/log.h"

namespace skybird::platform {

namespace {

/// A whole text as a finite number, or nothing.
std::optional<double> ParseNumber(const std::string& text) {
  if (text.empty()) return std::nullopt;
  // std::stod throws on text that does not start with a number ("abc") and on values out of range
  // ("1e999"); both end up as nothing instead of leaving the settings reader as an exception.
  try {
    std::size_t used = 0;
    const double v = std::stod(text, &used);
    // stod stops at the first character it cannot use, so "0.5x" parses as 0.5 with three
    // characters used out of four and is rejected here. It also accepts "nan" and "inf", which
    // would slip through or upset the callers' range checks.
    if (used != text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

bool HouseAdsSettings::ParseFill(const std::string& text) {
  if (text == "always") {
    fill = Fill::Always;
    chance = 1;
    return true;
  }
  if (text == "never") {
    fill = Fill::Never;
    chance = 0;
    return true;
  }
  const std::optional<double> v = ParseNumber(text);
  // Checked before any member is written, which keeps a rejected text from changing anything. Both
  // ends are allowed, and "0" gives Fill::Chance with chance 0, not Fill::Never.
  if (!v || *v < 0 || *v > 1) return false;
  fill = Fill::Chance;
  chance = *v;
  return true;
}

bool HouseAdsSettings::ParseLoadDelay(const std::string& text) {
  const std::optional<double> v = ParseNumber(text);
  if (!v || *v < 0 || *v > kMaxLoadDelay) return false;
  loadDelaySeconds = *v;
  return true;
}

HouseAdsSettings HouseAdsSettings::FromEnvironment() {
  HouseAdsSettings s;
  if (const char* fill = std::getenv("SKYBIRD_ADS_FILL"); fill && *fill) {
    if (!s.ParseFill(fill))
      eng::Log::Warning(std::string("ads: SKYBIRD_ADS_FILL \"") + fill +
                        "\" is not always, never or a chance from 0 to 1; every load succeeds");
  }
  if (const char* delay = std::getenv("SKYBIRD_ADS_LOAD_DELAY"); delay && *delay) {
    if (!s.ParseLoadDelay(delay))
      eng::Log::Warning(std::string("ads: SKYBIRD_ADS_LOAD_DELAY \"") + delay +
                        "\" is not a number of seconds from 0 to 30; loads take 0.75 s");
  }
  return s;
}

}  // namespace skybird::platform
