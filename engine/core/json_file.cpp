// Bounded JSON reading: a size cap checked before reading, a nesting cap checked before parsing.
#include "engine/core/json_file.h"

#include <filesystem>
#include <fstream>

#include "engine/core/text_file.h"

namespace eng {

namespace {

/// The byte where the nesting first goes deeper than maxDepth, or npos. Brackets inside strings
/// do not count; a text that is not JSON is left for the parser to report.
std::size_t TooDeepAt(const std::string& text, std::size_t maxDepth) {
  std::size_t depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return i;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return std::string::npos;
}

}  // namespace

std::string TooLargeError(const std::string& name) {
  return name + ": larger than the " + std::to_string(kMaxJsonFileBytes >> 20) +
         " MiB a JSON file may hold";
}

TextFileRead ReadTextFileUpTo(const std::string& path, std::size_t maxBytes, std::string& out) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec && size > maxBytes) return TextFileRead::kTooLarge;
  std::ifstream in(path, std::ios::binary);
  if (!in) return TextFileRead::kCannotRead;
  // Read at most one byte past the cap: a file that grew, or one that is not a regular file,
  // is refused without being read whole.
  out.clear();
  char buffer[64 * 1024];
  while (in) {
    in.read(buffer, sizeof buffer);
    out.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (out.size() > maxBytes) {
      out.clear();
      return TextFileRead::kTooLarge;
    }
  }
  if (in.bad()) return TextFileRead::kCannotRead;
  return TextFileRead::kOk;
}

bool ParseJsonText(const std::string& text, const std::string& name, nlohmann::json& out,
                   std::string& error) {
  if (const std::size_t at = TooDeepAt(text, kMaxJsonDepth); at != std::string::npos) {
    error = name + ": nests deeper than " + std::to_string(kMaxJsonDepth) + " levels at " +
            TextPosition(text, at);
    return false;
  }
  try {
    out = nlohmann::json::parse(text);
    return true;
  } catch (const nlohmann::json::parse_error& e) {
    error = name + ": not valid JSON at " + TextPosition(text, e.byte) + ": " + e.what();
    return false;
  } catch (const nlohmann::json::exception& e) {
    // A number past the range of a double ("1e999") is refused with its own kind of error.
    error = name + ": not valid JSON: " + e.what();
    return false;
  }
}

bool ReadJsonFile(const std::string& path, const std::string& name, nlohmann::json& out,
                  std::string& error) {
  std::string text;
  switch (ReadTextFileUpTo(path, kMaxJsonFileBytes, text)) {
    case TextFileRead::kCannotRead:
      error = name + ": cannot read the file";
      return false;
    case TextFileRead::kTooLarge:
      error = TooLargeError(name);
      return false;
    case TextFileRead::kOk:
      break;
  }
  return ParseJsonText(text, name, out, error);
}

}  // namespace eng
