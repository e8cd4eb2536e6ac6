// The attempt recording a height record is sent with, read back for its replay.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace skybird {

/// A recorded level attempt: what it started with and the script that replays it, frames
/// counted from the level's first frame.
struct AttemptRecording {
  std::string scene;
  std::uint64_t seed = 0;
  int bird = 0;
  int bullets = 0;
  int power = 0;
  int hp = 0;
  std::string gameVersion;
  std::string platform;
  long long claimedHeightKm = 0;
  nlohmann::json steps;  ///< the script steps, checked below
  long long endFrame = 0;  ///< the frame of its "end" step: how many frames it runs
};

/// Largest recording read (the server takes no larger submission).
inline constexpr std::size_t kMaxRecordingBytes = 4 << 20;
/// Longest replay, in frames (over four hours at 60 frames a second).
inline constexpr long long kMaxReplayFrames = 1'000'000;

/// Checks DOC as an attempt recording. A recording replays only what a player can do (presses,
/// moves, releases, wheel, keys, the back button, going to the background), its frame times and
/// the service answers of each frame; anything else (setting fields, calling operations,
/// writing files) is refused. nullopt with a one-line ERROR.
std::optional<AttemptRecording> ParseAttemptRecording(const nlohmann::json& doc,
                                                      std::string& error);
/// Reads and checks TEXT, a recording's JSON (at most kMaxRecordingBytes).
std::optional<AttemptRecording> ReadAttemptRecordingText(const std::string& text,
                                                         std::string& error);
/// Reads and checks the file PATH (at most kMaxRecordingBytes).
std::optional<AttemptRecording> ReadAttemptRecording(const std::string& path, std::string& error);

/// The profile keys (for the preferences store) of a fresh player who owns the recording's
/// bird at its upgrade levels and has it selected.
nlohmann::json ProfileFor(const AttemptRecording& recording);

}  // namespace skybird
