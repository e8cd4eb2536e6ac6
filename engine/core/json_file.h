// Reading JSON files and texts with bounds on size and nesting, for every loader of the game.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

namespace eng {

/// The largest JSON file a loader reads. Shipped files are a few kilobytes; the cap keeps a huge
/// or endless file from being read into memory at all.
inline constexpr std::size_t kMaxJsonFileBytes = 8u << 20;
/// The deepest nesting of arrays and objects a JSON text may have. Shipped files nest about a
/// dozen levels; deeper texts are refused before they are parsed, so nothing that walks the
/// parsed value recursively can run out of stack.
inline constexpr std::size_t kMaxJsonDepth = 256;

enum class TextFileRead { kOk, kCannotRead, kTooLarge };

/// Reads a whole file unless it holds more than maxBytes (refused before reading it).
TextFileRead ReadTextFileUpTo(const std::string& path, std::size_t maxBytes, std::string& out);

/// "NAME: larger than the 8 MiB a JSON file may hold", for a file ReadTextFileUpTo refused.
std::string TooLargeError(const std::string& name);

/// Parses TEXT into OUT. False with ERROR starting "NAME: " when it is not valid JSON (with line
/// and column) or nests deeper than kMaxJsonDepth.
bool ParseJsonText(const std::string& text, const std::string& name, nlohmann::json& out,
                   std::string& error);

/// Reads and parses the file at PATH, named NAME in errors: "NAME: cannot read the file", "NAME:
/// N bytes, more than ..." or a parse error from ParseJsonText.
bool ReadJsonFile(const std::string& path, const std::string& name, nlohmann::json& out,
                  std::string& error);

}  // namespace eng
