// Where the player's profile lives: the data directory, chosen once at start-up.
#pragma once

#include <string>

namespace eng {

/// Resolves and remembers the data directory (the preferences store and the device id live
/// there). Main thread only.
class DataDir {
 public:
  /// The directory to use: EXPLICIT when given (the --data-dir flag), else
  /// $XDG_DATA_HOME/skybird, else $HOME/.local/share/skybird. Created when missing. When it
  /// cannot be created the error is logged and a fresh temporary directory is used instead, so
  /// the game still runs (its profile then lasts for this run only); that directory is removed
  /// with everything in it when the process that made it exits. Always an absolute path.
  static std::string Resolve(const std::string& explicitPath = "");
  /// Resolve with the environment given: nullptr or "" for an unset variable. A relative
  /// XDG_DATA_HOME is ignored, as the XDG rules ask.
  static std::string ResolveFrom(const std::string& explicitPath, const char* xdgDataHome,
                                 const char* home);

  /// True when DIR is a temporary directory Resolve fell back to in this process: what is
  /// written there is gone when the process exits.
  static bool IsTemporary(const std::string& dir);

  /// Makes DIR the data directory of this run.
  static void SetCurrent(const std::string& dir);
  /// The data directory of this run; resolved from the environment on first use when the driver
  /// has not set one.
  static const std::string& Current();
};

}  // namespace eng
