// The address of the game's backend server, as a flag or a setting names it.
#pragma once

#include <optional>
#include <string>

namespace skybird::platform {

/// An http or https address of the backend: "http://host[:port][/prefix]". The API's paths
/// ("/v1/...") are appended to it, so a trailing "/" is dropped.
struct ServiceUrl {
  /// The address as given, without a trailing "/".
  std::string base;

  /// TEXT as an address, or nullopt with WHY set: only http and https, a host of letters,
  /// digits, dots and dashes (or a bracketed IPv6 address), an optional port from 1 to 65535,
  /// an optional path; no user name, query, fragment, spaces or control characters.
  static std::optional<ServiceUrl> Parse(const std::string& text, std::string& why);
};

}  // namespace skybird::platform
