// Small values the house advertising SDK passes around: requests, errors, rewards, states.
#pragma once

#include <string>

namespace skybird::platform {

/// What a load asks for. The game always sends an empty request (no targeting, no extras);
/// the type exists so the call reads like every advertising SDK's.
struct AdRequest {};

/// Why an advertisement could not be loaded.
struct AdError {
  enum class Code { NoFill, AlreadyLoading, NotInitialised, Internal };
  Code code = Code::NoFill;
  std::string message;
};

/// What a rewarded advertisement pays. The game only looks at the fact that it paid.
struct AdReward {
  std::string type = "reward";
  int amount = 1;
};

/// The answer to the SDK's initialisation; the game ignores it.
struct InitializationStatus {
  bool ready = true;
};

/// Where one advertisement is in its life. An advertisement is shown at most once.
enum class AdState { New, Loading, Loaded, Failed, Showing, Closed };

/// "Loaded", "Showing", ... for logs and state dumps.
const char* AdStateName(AdState state);

}  // namespace skybird::platform
