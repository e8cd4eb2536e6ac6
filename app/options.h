// Command-line flags of the skybird executable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace skybird {

struct Options {
  bool headless = false;
  std::string scene;       ///< opens where the menu would; empty: the menu
  std::string contentDir;  ///< default: found by eng::ContentDir (installed, or the build tree's)
  std::string dataDir;     ///< default: the user's data directory
  /// nullopt: the run draws one from the system (and logs it, so it can be given back).
  std::optional<std::uint64_t> seed;
  double dt = 1.0 / 60.0;
  std::optional<long long> frames;
  std::optional<double> seconds;
  std::string script;
  std::string record;
  std::string dump;
  std::string screenshot;
  std::string log;
  bool checkContent = false;
  bool prefsDump = false;
  std::string prefsImport;
  /// The level plays itself (app/bot.cpp); a headless run ends with the attempt.
  bool bot = false;
  /// The bot's summary of the attempt (JSON), written at the end of the run.
  std::string botReport;
  /// How the bot plays: "skilled" (looks ahead and taps at the top of each rise) or "hold"
  /// (holds both press areas from the start, as a first-time player might).
  std::string botPolicy = "skilled";
  /// A picture of the whole level column, written instead of running the level.
  std::string preview;
  /// Stands in for the system language ("de", "pt-BR", "zh-Hant"); empty: the system's.
  std::string lang;
  /// Replays an attempt recording headless from a fresh profile and prints what it reached.
  std::string verifyAttempt;
  /// Replays recordings read from standard input, one a line, answering each on standard output.
  bool verifyWorker = false;
  /// Writes the recording of the run's last level attempt at its end, claiming the height the
  /// HUD showed highest.
  std::string recordAttempt;
  /// The shape of the screen drawn for, in pixels: headless screenshots are drawn at this size
  /// and a window opens at it (in points). Default 1280 x 720, the game view itself.
  int screenWidth = 1280;
  int screenHeight = 720;
  /// The window starts in full screen for this run (the profile's choice is left as it is).
  bool fullscreen = false;
  /// The game backend server's address; empty: the setting backend.url, else the local
  /// stand-ins.
  std::string backend;
};

/// Longest run --seconds accepts (about 31 years), so its frame count always fits.
inline constexpr double kMaxRunSeconds = 1e9;

/// Parses argv. Returns the exit code to stop with (0 after --help, 2 with a one-line reason
/// on standard error for an unknown flag or a bad value), or nullopt to go on.
std::optional<int> ParseOptions(int argc, char** argv, Options& out);

}  // namespace skybird
