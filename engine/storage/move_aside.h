// Keeps a broken file for inspection by renaming it out of the way instead of deleting it.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>

namespace eng {

/// Renames FROM to TO only when nothing exists at TO (atomically where the file system allows).
/// False with ec set when TO is taken (std::errc::file_exists) or the rename failed.
bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to,
                     std::error_code& ec);

/// Renames FILE to "<FILE>.corrupt-<UTC yyyymmddThhmmss>", adding "-1", "-2", ... when that
/// name is taken, so no earlier broken file is ever overwritten. Returns the new path, or an
/// empty path (with error set) when the file could not be moved.
std::filesystem::path MoveAside(const std::filesystem::path& file, std::string& error);
/// The same with the moment of the move given (tests pin the clock).
std::filesystem::path MoveAside(const std::filesystem::path& file,
                                std::chrono::system_clock::time_point now, std::string& error);

}  // namespace eng
