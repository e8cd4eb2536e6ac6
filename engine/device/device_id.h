// The device's unique identifier: made once, then kept in the data directory.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace eng {

/// A random 128-bit identifier written as 32 lowercase hex digits, the same on every run of the
/// game from one data directory (the backend logs in with it). Main thread only.
class DeviceId {
 public:
  /// The id kept in the file "device_id" of DATA_DIR; made and written there when there is none.
  /// A file that cannot be read or holds anything but an id is moved aside (kept, logged) and a
  /// new id made. When the new id cannot be written it still serves this run (logged).
  static std::string LoadOrCreate(const std::filesystem::path& dataDir);
  /// The id of DataDir::Current(), read once per run.
  static const std::string& Current();

  /// A new random id.
  static std::string Generate();
  /// True for exactly 32 lowercase hex digits.
  static bool IsValid(std::string_view id);
  /// "device_id" inside DATA_DIR.
  static std::filesystem::path FilePath(const std::filesystem::path& dataDir);
};

}  // namespace eng
